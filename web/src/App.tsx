export function App() {
  return (
    <header className="qv-head">
      <h1 className="qv-brand">الزلفار</h1>
      <div className="qv-sub">خامات وشاسيهات واسفنج وفوم</div>
    </header>
  );
}
