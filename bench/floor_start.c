/* The floor of a start: a static program that opens and fstats one file and
   exits. Nothing a real start can do costs less. */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char** argv) {
  struct stat st;
  int fd = open(argc > 1 ? argv[1] : "/", O_RDONLY | O_CLOEXEC);
  if (fd < 0 || fstat(fd, &st) != 0) return 1;
  return 0;
}
