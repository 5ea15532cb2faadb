// "رصيد الخزنة الآن": what each custodian holds in each form of money, and the totals.
import { moneyText, money } from '../data/money';
import { custodians } from '../data/payment-methods';
import type { FactoryDoc } from '../data/types';
import { custodianBalance, custodianMethodBalance, METHOD_COLUMNS, methodBalance, totalBalance } from './movements';
import type { Openings } from './openings';

const tone = (x: number, greyAtZero: boolean) => (money(x) < 0 ? 'qv-t-red' : greyAtZero && money(x) === 0 ? 'qv-t-zero' : undefined);

export function BalanceTable({ doc, openings }: { doc: FactoryDoc; openings: Openings }) {
  const total = totalBalance(doc, openings);
  return (
    <div className="qv-t-balwrap">
    <table className="qv-t-balances">
      <thead>
        <tr>
          <th colSpan={2}>رصيد الخزنة الآن</th>
          {METHOD_COLUMNS.map((m) => (
            <th key={m.code}>{m.label}</th>
          ))}
        </tr>
      </thead>
      <tbody>
        <tr className="qv-t-totals">
          <td colSpan={2} dir="ltr" className={tone(total, false)}>
            {moneyText(total)}
          </td>
          {METHOD_COLUMNS.map((m) => {
            const v = methodBalance(doc, openings, m.code);
            return (
              <td key={m.code} dir="ltr" className={tone(v, false)}>
                {moneyText(v)}
              </td>
            );
          })}
        </tr>
        {custodians(doc).map((who) => {
          const sum = custodianBalance(doc, openings, who);
          return (
            <tr key={who}>
              <th scope="row">{who}</th>
              <td dir="ltr" className={tone(sum, true)}>{moneyText(sum)}</td>
              {METHOD_COLUMNS.map((m) => {
                const v = custodianMethodBalance(doc, openings, who, m.code);
                return (
                  <td key={m.code} dir="ltr" className={tone(v, true)}>
                    {moneyText(v)}
                  </td>
                );
              })}
            </tr>
          );
        })}
      </tbody>
    </table>
    </div>
  );
}
