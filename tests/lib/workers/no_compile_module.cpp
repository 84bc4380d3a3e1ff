// A module that loads but has no function Compile.
extern "C" __attribute__((visibility("default"))) int NotCompile(const char *) { return 0; }
