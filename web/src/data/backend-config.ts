// Deployment settings of the hosted backend. This edition never reaches it: the local backend
// answers every request addressed to this host inside the page.

/** Base address of the hosted backend (no trailing slash). */
export const BACKEND_URL = 'https://qv-backend.invalid';

/** Public key sent as "apikey" (three base64url parts, 208 characters); a placeholder here. */
export const BACKEND_KEY =
  'eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9.' +
  'eyJpc3MiOiJ6ZWx2YXIiLCJyZWYiOiJsb2NhbC1wbGFjZWhvbGRlci1rZXkiLCJyb2xlIjoiYW5vbiIsImlhdCI6MCwiZXhwIjowLCJub3RlIjoieHh4eHh4eHh4In0.' +
  '0000000000000000000000000000000000000000000';

/** Domain the sign-in form appends to a plain user name to make its e-mail. */
export const LOGIN_DOMAIN = 'zelvar.local';
