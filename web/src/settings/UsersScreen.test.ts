import { describe, expect, it } from 'vitest';
import { isNewer, noticeText } from '../app/qv-version';
import { safeLink } from '../app/SignIn';
import { createBlocker, isOnline, shortTime, userError } from './UsersScreen';

describe('users screen texts', () => {
  it.each([
    ['bad name: الاسم لازم حروف إنجليزي وأرقام (3 على الأقل) من غير مسافات', 'الاسم لازم حروف إنجليزي وأرقام (3 على الأقل) من غير مسافات'],
    ['weak password: كلمة السر لازم 8 حروف أو أرقام على الأقل', 'كلمة السر لازم 8 حروف أو أرقام على الأقل'],
    ['exists: الاسم ده موجود بالفعل', 'الاسم ده موجود بالفعل'],
    ['no such user', 'تعذر التنفيذ: no such user'],
  ])('%s → %s', (msg, shown) => {
    expect(userError(msg)).toBe(shown);
  });

  it('writes times as DD/MM HH:MM and tells who is online', () => {
    const now = new Date(2027, 2, 5, 14, 7).getTime();
    expect(shortTime(new Date(2027, 2, 5, 9, 3).toISOString())).toBe('05/03 09:03');
    expect([shortTime(null), shortTime('garbage')]).toEqual(['', '']);
    const ago = (ms: number) => new Date(now - ms).toISOString();
    expect([isOnline(ago(179_000), now), isOnline(ago(181_000), now), isOnline(null, now)]).toEqual([true, false, false]);
  });
});

describe('social links', () => {
  it.each([
    ['https://wa.me/201001234567', 'https://wa.me/201001234567'],
    ['  facebook.com/zelvar ', 'https://facebook.com/zelvar'],
    ['javascript:alert(1)', null],
    ['data:text/html,<b>x</b>', null],
    ['//evil.example', null],
    ['not a link', null],
    ['', null],
  ])('%j → %j', (v, link) => {
    expect(safeLink(v)).toBe(link);
  });
});

describe('version check', () => {
  it.each([
    [{ n: 14, id: 'K14' }, true, 'فيه نسخة أحدث K14 — اضغط تحديث'],
    [{ n: 14 }, true, 'فيه نسخة أحدث v14 — اضغط تحديث'],
    [{ n: 13, id: 'K13' }, false, ''],
    [{ n: 13, id: 'K13b' }, true, 'فيه نسخة أحدث K13b — اضغط تحديث'],
    [{ n: 12, id: 'K99' }, false, ''],
    [{ id: 'K14' }, false, ''],
  ])('%j newer: %s', (served, newer, text) => {
    expect(isNewer(served)).toBe(newer);
    if (newer) expect(noticeText(served)).toBe(text);
  });
});

describe('why "إنشاء" cannot act yet', () => {
  it.each([
    ['ab', 'password1', null, 'اكتب اسم المستخدم الأول (3 حروف على الأقل)'],
    ['sara', 'short', null, 'كلمة السر لازم 8 حروف أو أرقام على الأقل'],
    ['sara', 'password1', 'short', 'اكتب كلمة سر المالك الأول (8 على الأقل)'],
    ['sara', 'password1', 'owner-pass', null],
    ['sara', 'password1', null, null],
  ])('%s / %s / owner %s → %s', (name, pw, owner, why) => {
    expect(createBlocker(name, pw, owner)).toBe(why);
  });
});
