// The views of other folders are found by path at build time. A view that is not there yet
// leaves its place to a placeholder instead of breaking the build.
import type { ComponentType } from 'react';

const modules = import.meta.glob<Record<string, unknown>>(
  [
    '../features/home/HomeView.tsx',
    '../features/capture/CaptureDialog.tsx',
    '../features/workspace/WorkspaceView.tsx',
  ],
  { eager: true },
);

const PLACES = {
  home: ['../features/home/HomeView.tsx', 'HomeView'],
  capture: ['../features/capture/CaptureDialog.tsx', 'CaptureDialog'],
  workspace: ['../features/workspace/WorkspaceView.tsx', 'WorkspaceView'],
} as const;

export function optionalView<P>(place: keyof typeof PLACES): ComponentType<P> | null {
  const [path, name] = PLACES[place];
  const component = modules[path]?.[name];
  return component ? (component as ComponentType<P>) : null;
}

