// Filled in with the library's platform layer.
