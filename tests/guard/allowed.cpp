// Compiled as a file of the program by the guard test, which expects it to build. It
// includes nothing: the PC's operations and the standard library's containers come from the
// guard that the build forces in.
void ShowsTheLongestName(const std::vector<std::string>& names) {
  std::size_t longest = 0;
  for (const std::string& name : names) longest = std::max(longest, name.size());
  SetCursor(1, 1);
  PrintText(std::string(longest, '-'), true);
}
