// Compiled as a file of the program by the guard test, which expects every line marked
// "poisoned" to be refused: the file does not include the guard, the build forces it in.
// Each call reaches the host past the PC, by a name the guard poisons.
void ReachesTheHost() {
  std::FILE* file = fopen("A.LST", "r");  // poisoned
  freopen("B.LST", "r", file);  // poisoned
  fclose(file);  // poisoned
  char buffer[8] = {};
  fread(buffer, 1, 8, file);  // poisoned
  fwrite(buffer, 1, 8, file);  // poisoned
  fgets(buffer, 8, file);  // poisoned
  fputs("text", file);  // poisoned
  fputc('x', file);  // poisoned
  putc('x', file);  // poisoned
  puts("text");  // poisoned
  fprintf(file, "%d", 1);  // poisoned
  printf("%d", 1);  // poisoned
  vprintf("%d", nullptr);  // poisoned
  scanf("%d", nullptr);  // poisoned
  fscanf(file, "%d", nullptr);  // poisoned
  getchar();  // poisoned
  putchar('x');  // poisoned
  perror("orbiplot");  // poisoned
  tmpfile();  // poisoned
  tmpnam(buffer);  // poisoned
  getenv("HOME");  // poisoned
  setenv("HOME", "/", 1);  // poisoned
  system("true");  // poisoned
  popen("true", "r");  // poisoned
  exit(0);  // poisoned
  quick_exit(0);  // poisoned
  _Exit(0);  // poisoned
  dlopen("libSDL2.so", 0);  // poisoned
  dlsym(nullptr, "SDL_Init");  // poisoned
  std::cout << 1;  // poisoned
  std::cerr << 1;  // poisoned
  std::clog << 1;  // poisoned
  std::cin >> buffer;  // poisoned
  std::ifstream in("A.LST");  // poisoned
  std::ofstream out("A.LST");  // poisoned
  std::fstream both("A.LST");  // poisoned
  std::filesystem::remove("A.LST");  // poisoned
  creat("A.LST", 0);  // poisoned
  mkdir("A", 0);  // poisoned
  rmdir("A");  // poisoned
  unlink("A.LST");  // poisoned
  rename("A.LST", "B.LST");  // poisoned
  opendir("A");  // poisoned
  readdir(nullptr);  // poisoned
  localtime(nullptr);  // poisoned
  gmtime(nullptr);  // poisoned
}
