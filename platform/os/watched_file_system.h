// Linux file systems on which the kernel itself makes every change to a file, so that inotify
// tells each one and a file's times move with it; a network file system changes behind it.
#pragma once

#include <linux/magic.h>

namespace fp {

inline bool kernel_sees_every_change(unsigned long file_system_type) {
  switch (file_system_type) {
    case EXT4_SUPER_MAGIC:  // also ext2 and ext3
    case TMPFS_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case XFS_SUPER_MAGIC:
    case OVERLAYFS_SUPER_MAGIC:
      return true;
    default:
      return false;
  }
}

}  // namespace fp
