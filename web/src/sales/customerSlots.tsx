// Sub-screens of the customers tab that another subsystem draws: the items report of the
// sales side. Filled by the frame, so the customers tab never imports those views.
import type { ComponentType, LazyExoticComponent } from 'react';
import type { ScreenProps } from '../data/screen';

export const CUSTOMER_SLOTS: {
  itemsReport?: ComponentType<ScreenProps> | LazyExoticComponent<ComponentType<ScreenProps>>;
} = {};
