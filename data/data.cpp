// The resources are linked in through this library; it has no code of its own.
