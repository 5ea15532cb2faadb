// Records of the sales collections. Optional fields are left out of stored records, not stored empty.

export interface Customer {
  id: number;
  code?: number | string;
  name?: string;
}
