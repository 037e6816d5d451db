// Placeholder until the converter is built.
