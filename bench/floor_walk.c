// SPDX-License-Identifier: MIT
// The floor of a walk: what any tool that looks at the first bytes of every
// file must do, with nothing else. Threads take folders from one shared
// stack; for each regular file (and each link, followed) a thread makes
// open + fstat + pread of the first 12288 bytes + close, by the file's whole
// path as the tool opens it. No order is kept and nothing is printed but the
// count. Each thread has its own descriptor table where the system allows
// it (-s: the process's one table, shared).
//   floor_walk [-j THREADS] [-s] FOLDER...
//   floor_walk [-j THREADS] [-s] --list FILE   the names of FILE, one a line
#define _GNU_SOURCE
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

enum { kBlock = 12288 };

static pthread_mutex_t gLock = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t gMore = PTHREAD_COND_INITIALIZER;
static char **gFolders;       // the stack of folders still to read
static size_t gCount, gRoom;  // its length and capacity
static int gBusy;             // threads reading a folder now
static char **gNames;         // --list: the names, and the next to take
static size_t gNameCount;
static atomic_size_t gNextName;
static atomic_ulong gFiles;
static int gShared;

static void Push(char *path) {
    pthread_mutex_lock(&gLock);
    if (gCount == gRoom) {
        gRoom = gRoom ? 2 * gRoom : 1024;
        gFolders = realloc(gFolders, gRoom * sizeof *gFolders);
        if (!gFolders) abort();
    }
    gFolders[gCount++] = path;
    pthread_cond_signal(&gMore);
    pthread_mutex_unlock(&gLock);
}

// The next folder, or NULL once every folder is read.
static char *Pop(void) {
    pthread_mutex_lock(&gLock);
    while (gCount == 0 && gBusy > 0) pthread_cond_wait(&gMore, &gLock);
    char *path = gCount ? gFolders[--gCount] : NULL;
    if (path)
        ++gBusy;
    else
        pthread_cond_broadcast(&gMore);
    pthread_mutex_unlock(&gLock);
    return path;
}

static void Done(void) {
    pthread_mutex_lock(&gLock);
    if (--gBusy == 0 && gCount == 0) pthread_cond_broadcast(&gMore);
    pthread_mutex_unlock(&gLock);
}

static void Look(const char *path, char *block) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return;
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && pread(fd, block, kBlock, 0) >= 0)
        atomic_fetch_add_explicit(&gFiles, 1, memory_order_relaxed);
    close(fd);
}

static void Folder(char *path, char *block) {
    DIR *dir = opendir(path);
    const size_t length = strlen(path);
    for (struct dirent *e; dir && (e = readdir(dir)) != NULL;) {
        if (e->d_name[0] == '.' && (e->d_name[1] == 0 || (e->d_name[1] == '.' && e->d_name[2] == 0))) continue;
        if (e->d_type != DT_DIR && e->d_type != DT_REG && e->d_type != DT_LNK) continue;
        const size_t n = strlen(e->d_name);
        char *child = malloc(length + n + 2);
        if (!child) abort();
        memcpy(child, path, length);
        child[length] = '/';
        memcpy(child + length + 1, e->d_name, n + 1);
        if (e->d_type == DT_DIR) {
            Push(child);
            continue;
        }
        Look(child, block);
        free(child);
    }
    if (dir) closedir(dir);
    free(path);
}

static void *Work(void *unused) {
    (void)unused;
    if (!gShared) (void)unshare(CLONE_FILES);  // where it fails, the shared table
    char *block = malloc(kBlock);
    if (!block) abort();
    if (gNames) {
        for (size_t i; (i = atomic_fetch_add(&gNextName, 1)) < gNameCount;) Look(gNames[i], block);
    } else {
        for (char *path; (path = Pop()) != NULL; Done()) Folder(path, block);
    }
    free(block);
    return NULL;
}

static void ReadList(const char *from) {
    FILE *f = fopen(from, "r");
    if (!f) {
        perror(from);
        exit(2);
    }
    size_t room = 0;
    char *line = NULL;
    size_t cap = 0;
    for (ssize_t n; (n = getline(&line, &cap, f)) > 0;) {
        if (line[n - 1] == '\n') line[--n] = 0;
        if (n == 0) continue;
        if (gNameCount == room) {
            room = room ? 2 * room : 4096;
            gNames = realloc(gNames, room * sizeof *gNames);
            if (!gNames) abort();
        }
        gNames[gNameCount++] = strdup(line);
    }
    free(line);
    fclose(f);
}

int main(int argc, char **argv) {
    int threads = 1, first = 1;
    const char *list = NULL;
    for (; first < argc && argv[first][0] == '-'; ++first) {
        if (strcmp(argv[first], "-j") == 0 && first + 1 < argc)
            threads = atoi(argv[++first]);
        else if (strcmp(argv[first], "-s") == 0)
            gShared = 1;
        else if (strcmp(argv[first], "--list") == 0 && first + 1 < argc)
            list = argv[++first];
        else
            break;
    }
    if (threads < 1 || (list == NULL && first >= argc)) {
        fprintf(stderr,
                "usage: floor_walk [-j THREADS] [-s] FOLDER... | floor_walk [-j THREADS] [-s] --list FILE\n");
        return 2;
    }
    struct timespec t0, t1;
    clock_gettime(CLOCK_MONOTONIC, &t0);
    if (list) ReadList(list);
    for (int i = first; i < argc; ++i) Push(strdup(argv[i]));
    // One thread is this one, as a tool's single job runs on its main thread.
    pthread_t *others = calloc((size_t)threads, sizeof *others);
    if (!others) abort();
    for (int i = 1; i < threads; ++i) pthread_create(&others[i], NULL, Work, NULL);
    if (threads == 1) gShared = 1;  // nothing to share the table with
    Work(NULL);
    for (int i = 1; i < threads; ++i) pthread_join(others[i], NULL);
    clock_gettime(CLOCK_MONOTONIC, &t1);
    const double s = (double)(t1.tv_sec - t0.tv_sec) + (double)(t1.tv_nsec - t0.tv_nsec) / 1e9;
    printf("%lu files, %.3f s, %.0f files/s\n", (unsigned long)atomic_load(&gFiles), s, (double)gFiles / s);
    free(others);
    return 0;
}
