/*
 * Puts a thin layer between SQLite and its default file system that counts writes and can kill the
 * process or report an error from a chosen write on. install() registers the layer under its own
 * name and resets the counters; a test then arms a fault and opens its database through that name.
 * Each opened file holds the real file behind it, and the calls are passed on to that one, with
 * x_write as the place where faults strike. The counters are shared by all files opened this way,
 * journals included.
 */
#include "support/fault_vfs.hpp"

#include <sqlite3.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <mutex>

namespace pc::test {
namespace {

std::atomic<int> g_writes{0};
// Write number from which the process is killed; 0 switches this off. g_fail_from works the same
// way for errors.
std::atomic<int> g_kill_at{0};
std::atomic<int> g_fail_from{0};
std::atomic<int> g_fail_code{SQLITE_FULL};
sqlite3_vfs* g_real = nullptr;

// The shim's file, with the real one right after it.
struct ShimFile {
    // Must stay the first member: SQLite holds a sqlite3_file pointer, and shim() casts it
    // straight back to a ShimFile.
    sqlite3_file base;
    // The real file starts directly after the shim, in the same block that SQLite allocates. This
    // relies on szOsFile covering both sizes.
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

ShimFile* shim(sqlite3_file* f) { return reinterpret_cast<ShimFile*>(f); }
sqlite3_file* real(sqlite3_file* f) { return shim(f)->real(); }

int x_close(sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); }
int x_read(sqlite3_file* f, void* buf, int n, sqlite3_int64 off) {
    return real(f)->pMethods->xRead(real(f), buf, n, off);
}
int x_write(sqlite3_file* f, const void* buf, int n, sqlite3_int64 off) {
    // Failed writes are counted too, and the number is taken once so that both checks see the same
    // value.
    const int number = ++g_writes;
    // The kill comes before the real write, so nothing of this write reaches the file. SIGKILL
    // cannot be caught, so no destructor or rollback runs, much like a sudden crash.
    if (g_kill_at != 0 && number >= g_kill_at) std::raise(SIGKILL);
    // The error persists: with fail_from_write(3), writes 1 and 2 reach the file, and the third
    // and all later ones return the code.
    if (g_fail_from != 0 && number >= g_fail_from) return g_fail_code;
    return real(f)->pMethods->xWrite(real(f), buf, n, off);
}
int x_truncate(sqlite3_file* f, sqlite3_int64 size) { return real(f)->pMethods->xTruncate(real(f), size); }
int x_sync(sqlite3_file* f, int flags) { return real(f)->pMethods->xSync(real(f), flags); }
int x_file_size(sqlite3_file* f, sqlite3_int64* size) { return real(f)->pMethods->xFileSize(real(f), size); }
int x_lock(sqlite3_file* f, int level) { return real(f)->pMethods->xLock(real(f), level); }
int x_unlock(sqlite3_file* f, int level) { return real(f)->pMethods->xUnlock(real(f), level); }
int x_check_reserved(sqlite3_file* f, int* out) {
    return real(f)->pMethods->xCheckReservedLock(real(f), out);
}
int x_file_control(sqlite3_file* f, int op, void* arg) {
    return real(f)->pMethods->xFileControl(real(f), op, arg);
}
int x_sector_size(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
int x_device(sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }
// Shared memory goes straight to the real file, so changes made there do not count as writes.
int x_shm_map(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
    return real(f)->pMethods->xShmMap(real(f), region, size, extend, out);
}
int x_shm_lock(sqlite3_file* f, int offset, int n, int flags) {
    return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
}
void x_shm_barrier(sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); }
int x_shm_unmap(sqlite3_file* f, int del) { return real(f)->pMethods->xShmUnmap(real(f), del); }
int x_fetch(sqlite3_file* f, sqlite3_int64 off, int n, void** out) {
    return real(f)->pMethods->xFetch(real(f), off, n, out);
}
int x_unfetch(sqlite3_file* f, sqlite3_int64 off, void* p) {
    return real(f)->pMethods->xUnfetch(real(f), off, p);
}

// The leading 3 is the version of the method table, which tells SQLite that the shared-memory and
// fetch entries are present. The order must match the struct.
const sqlite3_io_methods kMethods = {
    3,          x_close,       x_read,           x_write,        x_truncate,    x_sync,   x_file_size,
    x_lock,     x_unlock,      x_check_reserved, x_file_control, x_sector_size, x_device, x_shm_map,
    x_shm_lock, x_shm_barrier, x_shm_unmap,      x_fetch,        x_unfetch};

int x_open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* out_flags) {
    std::memset(f, 0, sizeof(ShimFile));
    int rc = g_real->xOpen(g_real, name, real(f), flags, out_flags);
    // Without methods the real file is not open, and SQLite must not call ours.
    f->pMethods = real(f)->pMethods ? &kMethods : nullptr;
    return rc;
}
// Like the functions below, this passes g_real instead of the VFS it was called with, because the
// real functions expect their own.
int x_delete(sqlite3_vfs*, const char* name, int sync) { return g_real->xDelete(g_real, name, sync); }
int x_access(sqlite3_vfs*, const char* name, int flags, int* out) {
    return g_real->xAccess(g_real, name, flags, out);
}
int x_full_pathname(sqlite3_vfs*, const char* name, int n, char* out) {
    return g_real->xFullPathname(g_real, name, n, out);
}
void* x_dl_open(sqlite3_vfs*, const char* name) { return g_real->xDlOpen(g_real, name); }
void x_dl_error(sqlite3_vfs*, int n, char* out) { g_real->xDlError(g_real, n, out); }
void (*x_dl_sym(sqlite3_vfs*, void* h, const char* sym))(void) { return g_real->xDlSym(g_real, h, sym); }
void x_dl_close(sqlite3_vfs*, void* h) { g_real->xDlClose(g_real, h); }
int x_randomness(sqlite3_vfs*, int n, char* out) { return g_real->xRandomness(g_real, n, out); }
int x_sleep(sqlite3_vfs*, int us) { return g_real->xSleep(g_real, us); }
int x_current_time(sqlite3_vfs*, double* out) { return g_real->xCurrentTime(g_real, out); }
int x_last_error(sqlite3_vfs*, int n, char* out) { return g_real->xGetLastError(g_real, n, out); }
int x_current_time_int64(sqlite3_vfs*, sqlite3_int64* out) { return g_real->xCurrentTimeInt64(g_real, out); }

// Static because SQLite keeps the pointer after registration.
sqlite3_vfs g_vfs;

}  // namespace

void FaultVfs::install() {
    static std::once_flag once;
    // Registration happens once per process, while the counters below are reset on each call, so
    // install() can start every test afresh.
    std::call_once(once, [] {
        sqlite3_initialize();
        // A null name asks for the default VFS. It is looked up before ours is registered.
        g_real = sqlite3_vfs_find(nullptr);
        g_vfs = sqlite3_vfs{};
        g_vfs.iVersion = 2;
        // SQLite allocates this many bytes per file, so it has to hold the shim and the real file
        // after it.
        g_vfs.szOsFile = static_cast<int>(sizeof(ShimFile)) + g_real->szOsFile;
        g_vfs.mxPathname = g_real->mxPathname;
        g_vfs.zName = kName;
        g_vfs.xOpen = x_open;
        g_vfs.xDelete = x_delete;
        g_vfs.xAccess = x_access;
        g_vfs.xFullPathname = x_full_pathname;
        g_vfs.xDlOpen = x_dl_open;
        g_vfs.xDlError = x_dl_error;
        g_vfs.xDlSym = x_dl_sym;
        g_vfs.xDlClose = x_dl_close;
        g_vfs.xRandomness = x_randomness;
        g_vfs.xSleep = x_sleep;
        g_vfs.xCurrentTime = x_current_time;
        g_vfs.xGetLastError = x_last_error;
        g_vfs.xCurrentTimeInt64 = x_current_time_int64;
        // The 0 registers it without making it the default, so only connections that ask for it by
        // name get the faults.
        sqlite3_vfs_register(&g_vfs, 0);
    });
    g_writes = 0;
    g_kill_at = 0;
    g_fail_from = 0;
}

int FaultVfs::writes() { return g_writes; }
// Counted from the last install(), the first write being 1.
void FaultVfs::kill_at_write(int n) { g_kill_at = n; }
void FaultVfs::fail_from_write(int n, int code) {
    // The code is stored before the threshold, so a write on another thread that sees the
    // threshold also sees the right code.
    g_fail_code = code;
    g_fail_from = n;
}

}  // namespace pc::test
