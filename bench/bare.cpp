// The yardstick of the benchmark: a C++ program that starts, loads the C++ runtime, and ends.
#include <iostream>

int main() {
  std::ios_base::sync_with_stdio(false);
  return 0;
}
