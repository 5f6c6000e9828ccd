/* The floor of bench/big_folder.sh: a program that reads the names of a folder and ends,
   as the kernel hands them over (readdir), without looking at them. */
#include <dirent.h>
#include <stdio.h>

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: list_folder FOLDER\n");
    return 2;
  }
  DIR* dir = opendir(argv[1]);
  if (dir == NULL) {
    perror(argv[1]);
    return 1;
  }
  long names = 0;
  while (readdir(dir) != NULL) ++names;
  closedir(dir);
  return names > 0 ? 0 : 1;
}
