// The top bar's place for the language button; the button itself moves in and out of it.
export function LanguageSlot() {
  return <span className="qv-lslot" />;
}
