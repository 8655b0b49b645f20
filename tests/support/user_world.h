// A world of the test's own for the cases that depend on who owns what: a
// private mount namespace with its own /tmp (a fresh tmpfs) and a passwd and
// group pair bound over /etc/passwd and /etc/group, with an unprivileged test
// user to run the program as (through setpriv). Nothing outside the test
// process sees any of it, and the test process goes back to its own
// namespace at the end. It needs root; where it cannot be made, Why() says
// so and the test fails: these cases never pass by being left out.
//
//   userworld::World w;
//   ASSERT_EQ(w.Why(), "");
//   std::string cfg = w.home + "/T.CFG";       // /tmp/home/tw, tw's own, 0700
//   w.Write(cfg, "echo hi\n", userworld::kUser, 0600);
//   Start s; s.program = ...; s.args = w.AsUser({TARNWICK_BINARY, cfg});
#pragma once
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace userworld {

constexpr uid_t kUser = 4242;    // "tw", whose private group is 4242
constexpr uid_t kOther = 4343;   // "other", another user
constexpr gid_t kShared = 4444;  // "staff": tw and other are members

const char kSetpriv[] = "/usr/bin/setpriv";

class World {
 public:
  // userHome: tw's home in the passwd file, made tw's own (0700) when it is
  // under /tmp/home; "" for none.
  explicit World(const std::string& userHome = "/tmp/home/tw") : home(userHome) { Enter(); }
  ~World() {
    // Back to the namespace the test came from; this one goes with its mounts.
    if (entered_ && setns(oldNs_, CLONE_NEWNS) != 0) std::perror("setns");
    // setns puts the root at the namespace's own: in a chroot, the chroot's
    // root is taken back first, then the folder the test was in.
    if (entered_ && oldRoot_ >= 0 && (fchdir(oldRoot_) != 0 || chroot(".") != 0)) std::perror("chroot");
    if (oldCwd_ >= 0 && fchdir(oldCwd_) != 0) std::perror("fchdir");
    if (oldRoot_ >= 0) close(oldRoot_);
    if (oldNs_ >= 0) close(oldNs_);
    if (oldCwd_ >= 0) close(oldCwd_);
  }
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // "" when the world stands.
  const std::string& Why() const { return why_; }

  // The command run as the test user tw, with its private group alone.
  std::vector<std::string> AsUser(const std::vector<std::string>& command, uid_t uid = kUser) const {
    std::vector<std::string> args{kSetpriv, "--reuid=" + std::to_string(uid), "--regid=" + std::to_string(uid),
                                  "--clear-groups", "--"};
    args.insert(args.end(), command.begin(), command.end());
    return args;
  }

  // A folder (made where missing) with this owner (its group the owner's
  // own) and exactly this mode.
  void Folder(const std::string& path, uid_t owner, mode_t mode, gid_t group = static_cast<gid_t>(-1)) {
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) Fail("mkdir " + path);
    Own(path, owner, mode, group);
  }
  void Write(const std::string& path, const std::string& text, uid_t owner, mode_t mode,
             gid_t group = static_cast<gid_t>(-1)) {
    {
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out << text;
    }
    Own(path, owner, mode, group);
  }
  void Link(const std::string& target, const std::string& path, uid_t owner) {
    if (symlink(target.c_str(), path.c_str()) != 0 || lchown(path.c_str(), owner, owner) != 0)
      Fail("symlink " + path);
  }

  // An account added to the passwd file (the bound copy is changed in place).
  void AddAccount(const std::string& line) {
    std::ofstream out("/tmp/etc/passwd", std::ios::binary | std::ios::app);
    out << line << "\n";
    if (!out.flush()) Fail("adding to passwd");
  }
  // The name service's configuration, bound over the system's.
  void NameService(const std::string& text) {
    Write("/tmp/etc/nsswitch.conf", text, 0, 0644);
    if (mount("/tmp/etc/nsswitch.conf", "/etc/nsswitch.conf", nullptr, MS_BIND, nullptr) != 0)
      Fail("bind nsswitch.conf");
  }

  std::string home;

 private:
  void Enter() {
    if (geteuid() != 0) {
      why_ = "needs root: the owner and group cases run as a test user of their own";
      return;
    }
    if (access(kSetpriv, X_OK) != 0) {
      why_ = std::string(kSetpriv) + " is missing (util-linux)";
      return;
    }
    // In a chroot whose root is not a mount point the mounts cannot be made
    // private, and a mount made anyway would reach the host: none is tried.
    if (!RootIsAMountPoint()) {
      why_ = "/ is not a mount point (a chroot?): make it one before the chroot, with mount --bind ROOT ROOT";
      return;
    }
    oldNs_ = open("/proc/self/ns/mnt", O_RDONLY | O_CLOEXEC);
    oldCwd_ = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    oldRoot_ = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (oldNs_ < 0 || oldCwd_ < 0 || oldRoot_ < 0) return Fail("saving the namespace");
    if (unshare(CLONE_NEWNS) != 0) return Fail("unshare");
    entered_ = true;
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return Fail("private mounts");
    // A checkout or build under /tmp (a clone in mktemp -d) would vanish under
    // the new /tmp, and one in a home the test user cannot pass (Debian makes
    // homes 0700) could not be run by it: such a folder is covered with an
    // empty one and the trees are bound back to their own paths.
    struct Kept {
      std::string tree, cover;
      int fd;
    };
    std::vector<Kept> kept;
    for (std::string tree : {std::string(TARNWICK_SOURCE_DIR), DirOf(TARNWICK_BINARY)}) {
      bool inside = !kept.empty() && (tree + "/").rfind(kept[0].tree + "/", 0) == 0;
      std::string cover = tree.rfind("/tmp/", 0) == 0 ? "/tmp" : FirstClosedFolder(tree);
      if (!cover.empty() && !inside) kept.push_back({tree, cover, open(tree.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)});
    }
    if (mount("tarnwick-tmp", "/tmp", "tmpfs", 0, "mode=1777,size=16m") != 0) return Fail("tmpfs on /tmp");
    for (size_t i = 0; i < kept.size(); ++i) {
      const std::string& cover = kept[i].cover;
      bool again = cover == "/tmp" || (i > 0 && kept[0].cover == cover);
      if (!again && mount("tarnwick-cover", cover.c_str(), "tmpfs", 0, "mode=0755,size=1m") != 0)
        return Fail("tmpfs on " + cover);
    }
    for (const auto& [tree, cover, fd] : kept) {
      for (size_t at = tree.find('/', cover.size() + 1); at != std::string::npos; at = tree.find('/', at + 1))
        Folder(tree.substr(0, at), 0, 0755);
      Folder(tree, 0, 0755);
      std::string from = "/proc/self/fd/" + std::to_string(fd);
      if (fd < 0 || mount(from.c_str(), tree.c_str(), nullptr, MS_BIND | MS_REC, nullptr) != 0)
        return Fail("keeping " + tree);
      close(fd);
    }
    if (chdir("/tmp") != 0) return Fail("chdir /tmp");
    Folder("/tmp/etc", 0, 0755);
    Write("/tmp/etc/passwd",
          "root:x:0:0:root:/root:/bin/sh\n"
          "tw:x:4242:4242:test user:" + home + ":/bin/sh\n"
          "other:x:4343:4343:another user:/tmp/home/other:/bin/sh\n", 0, 0644);
    Write("/tmp/etc/group", "root:x:0:\ntw:x:4242:\nother:x:4343:\nstaff:x:4444:tw,other\n", 0, 0644);
    if (mount("/tmp/etc/passwd", "/etc/passwd", nullptr, MS_BIND, nullptr) != 0) return Fail("bind passwd");
    if (mount("/tmp/etc/group", "/etc/group", nullptr, MS_BIND, nullptr) != 0) return Fail("bind group");
    Folder("/tmp/home", 0, 0755);
    if (!home.empty() && home.rfind("/tmp/home/", 0) == 0) Folder(home, kUser, 0700);
  }

  static std::string DirOf(const std::string& path) { return path.substr(0, path.rfind('/')); }

  static bool RootIsAMountPoint() {
    struct statx sx {};
    if (statx(AT_FDCWD, "/", 0, STATX_BASIC_STATS, &sx) != 0) return true;
    if (!(sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT)) return true;  // an older kernel cannot say
    return (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
  }

  // The outermost folder above the tree that others cannot pass; "" when
  // every one can be passed.
  static std::string FirstClosedFolder(const std::string& tree) {
    for (size_t at = tree.find('/', 1); at != std::string::npos; at = tree.find('/', at + 1)) {
      struct stat st {};
      std::string folder = tree.substr(0, at);
      if (stat(folder.c_str(), &st) == 0 && !(st.st_mode & S_IXOTH)) return folder;
    }
    return "";
  }

  void Own(const std::string& path, uid_t owner, mode_t mode, gid_t group) {
    gid_t g = group == static_cast<gid_t>(-1) ? static_cast<gid_t>(owner) : group;
    if (chown(path.c_str(), owner, g) != 0 || chmod(path.c_str(), mode) != 0) Fail("owner of " + path);
  }
  void Fail(const std::string& what) {
    if (why_.empty()) why_ = what + ": " + std::strerror(errno);
  }

  std::string why_;
  int oldNs_ = -1;
  int oldCwd_ = -1;
  int oldRoot_ = -1;
  bool entered_ = false;
};

}  // namespace userworld
