// The entry splash: a full-window layer after sign-in, gone once "دخول" is pressed.
import { useEffect, useRef } from 'react';

/** A short, soft two-note chime made on the spot: the page carries no sound file. */
function chime(ctx: AudioContext) {
  const t0 = ctx.currentTime + 0.02;
  const out = ctx.createGain();
  out.gain.value = 0.16;
  out.connect(ctx.destination);
  [
    [659.25, 0],
    [987.77, 0.13],
  ].forEach(([freq, at]) => {
    const osc = ctx.createOscillator();
    const env = ctx.createGain();
    osc.type = 'sine';
    osc.frequency.value = freq;
    env.gain.setValueAtTime(0, t0 + at);
    env.gain.linearRampToValueAtTime(1, t0 + at + 0.012);
    env.gain.exponentialRampToValueAtTime(0.001, t0 + at + 0.42);
    osc.connect(env).connect(out);
    osc.start(t0 + at);
    osc.stop(t0 + at + 0.45);
  });
}

/**
 * Plays the entry sound once. When the browser holds audio back until a user gesture, it plays at
 * the first pointer or key press while the splash is up (pressing "دخول" is such a press).
 */
function useEntrySound(on: boolean) {
  const played = useRef(false);
  useEffect(() => {
    if (!on || played.current) return;
    const Ctor = window.AudioContext ?? (window as unknown as { webkitAudioContext?: typeof AudioContext }).webkitAudioContext;
    if (!Ctor) return;
    let ctx: AudioContext;
    try {
      ctx = new Ctor();
    } catch {
      return;
    }
    const play = () => {
      if (played.current) return;
      played.current = true;
      chime(ctx);
    };
    const onGesture = () => {
      ctx.resume().then(play, () => undefined);
    };
    if (ctx.state === 'running') play();
    else {
      window.addEventListener('pointerdown', onGesture, true);
      window.addEventListener('keydown', onGesture, true);
      ctx.resume().then(() => {
        if (ctx.state === 'running') play();
      }, () => undefined);
    }
    return () => {
      window.removeEventListener('pointerdown', onGesture, true);
      window.removeEventListener('keydown', onGesture, true);
      // Let a chime already started ring out before the context goes.
      setTimeout(() => void ctx.close().catch(() => undefined), played.current ? 800 : 0);
    };
  }, [on]);
}

/** The default splash: a foam block in navy and gold on parchment, with the product's name. */
export function DefaultSplashArt() {
  const cells = [];
  // open cells of the foam, on the front face of the top sheet
  for (let r = 0; r < 3; r++) {
    for (let c = 0; c < 9; c++) {
      const x = 30 + c * 27 + (r % 2) * 13;
      const y = 11 + r * 13;
      cells.push(<circle key={`${r}-${c}`} cx={x} cy={y} r={2.6 + ((r * 7 + c * 3) % 4) * 0.7} fill="#1F2A44" opacity={0.16} />);
    }
  }
  return (
    <svg className="qv-splash-art" viewBox="0 0 800 500" role="img" aria-label="الزلفار — خامات وشاسيهات واسفنج وفوم" preserveAspectRatio="xMidYMid meet">
      <defs>
        <linearGradient id="qv-sp-gold" x1="0" y1="0" x2="1" y2="1">
          <stop offset="0" stopColor="#D8B45E" />
          <stop offset="1" stopColor="#A67C2E" />
        </linearGradient>
        <pattern id="qv-sp-grain" width="14" height="14" patternUnits="userSpaceOnUse">
          <path d="M0 14L14 0" stroke="#1F2A44" strokeOpacity="0.05" strokeWidth="1" />
        </pattern>
      </defs>
      <rect width="800" height="500" fill="#E8DCC8" />
      <rect width="800" height="500" fill="url(#qv-sp-grain)" />
      <rect x="24" y="24" width="752" height="452" fill="none" stroke="url(#qv-sp-gold)" strokeWidth="2" />
      <rect x="34" y="34" width="732" height="432" fill="none" stroke="#1F2A44" strokeOpacity="0.35" strokeWidth="1" />
      {/* stacked foam sheets */}
      <g transform="translate(60 125)">
        <g transform="translate(0 150)">
          <path d="M0 40 L150 0 L290 40 L140 80 Z" fill="#1F2A44" />
          <path d="M0 40 L140 80 L140 112 L0 72 Z" fill="#16203A" />
          <path d="M140 80 L290 40 L290 72 L140 112 Z" fill="#26335A" />
        </g>
        <g transform="translate(0 95)">
          <path d="M0 40 L150 0 L290 40 L140 80 Z" fill="url(#qv-sp-gold)" />
          <path d="M0 40 L140 80 L140 104 L0 64 Z" fill="#9C7428" />
          <path d="M140 80 L290 40 L290 64 L140 104 Z" fill="#B98C38" />
        </g>
        <g>
          <path d="M0 40 L150 0 L290 40 L140 80 Z" fill="#F3EADB" stroke="#1F2A44" strokeOpacity="0.25" />
          <path d="M0 40 L140 80 L140 130 L0 90 Z" fill="#DCCDB3" />
          <path d="M140 80 L290 40 L290 90 L140 130 Z" fill="#EADFCB" />
          <g transform="matrix(0.52 0.149 0 1 2 43)">{cells}</g>
        </g>
      </g>
      {/* "middle" anchors the same way whatever the text direction */}
      <g fill="#1F2A44" fontFamily="'Noto Sans Arabic', 'Ubuntu', sans-serif" textAnchor="middle">
        <text x="560" y="232" fontSize="96" fontWeight="700">
          الزلفار
        </text>
        <rect x="450" y="262" width="220" height="4" fill="url(#qv-sp-gold)" />
        <text x="560" y="310" fontSize="27" fontWeight="500" fillOpacity="0.85">
          خامات وشاسيهات واسفنج وفوم
        </text>
      </g>
    </svg>
  );
}

export interface EntrySplashProps {
  img?: string;
  mute?: boolean;
  onEnter: () => void;
}

export function EntrySplash({ img, mute, onEnter }: EntrySplashProps) {
  useEntrySound(!mute);
  const own = typeof img === 'string' && img.startsWith('data:image/') ? img : null;
  // A transparent PNG is laid over the layer; any other picture also fills the background.
  const fill = own && !own.startsWith('data:image/png') ? { backgroundImage: `url(${JSON.stringify(own)})` } : undefined;
  return (
    <div className={own ? 'qv-splash qv-splash-own' : 'qv-splash'} style={fill}>
      {own ? <img className="qv-splash-img" src={own} alt="" /> : <DefaultSplashArt />}
      <button type="button" className="qv-splash-enter" onClick={onEnter} autoFocus>
        دخول
      </button>
    </div>
  );
}
