// Placeholder until the overlays are built.
