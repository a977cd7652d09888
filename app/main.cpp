#include "app/main_loop.h"

int main() {
  return fp::run_program();
}
