// Placeholder until the devices are built.
