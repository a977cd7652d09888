// Under LeakSanitizer: what the system libraries below SDL keep until exit is not ours.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n";  // SDL never shuts libdbus down
}
