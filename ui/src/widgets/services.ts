// What UiRoot hands every screen without threading it through props: the command client
// and the one icon and program-name cache of the page.
import { createContext, useContext } from 'react';
import type { CommandClient } from '../model/commandClient.ts';
import type { IconCache } from '../model/iconCache.ts';

export interface PageServices {
  client: CommandClient;
  icons: IconCache;
}

export const ServicesContext = createContext<PageServices | null>(null);

export function useServices(): PageServices {
  const services = useContext(ServicesContext);
  if (!services) throw new Error('ServicesContext is not provided');
  return services;
}
