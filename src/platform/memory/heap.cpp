// The general heap. Where the build links jemalloc (Linux, outside the sanitizers and the
// browser), it stands in for malloc and new in the whole process, and this is its setting:
// a frame reads names, lists, pairs, clips and the scent marks' records spread over tens
// of megabytes, and with 4 KiB pages nearly every read past the cache also misses the TLB;
// in a virtual machine the page walk costs as much again as the miss. So the heap asks the
// kernel to back its memory, and its own records, with huge pages (madvise); where the
// kernel declines, the memory works with small pages, as before. jemalloc reads this when
// it starts, before main; MALLOC_CONF in the environment is read after it and wins, for a
// machine where the huge pages do not pay.
#if defined(SNEK_JEMALLOC)

extern "C" {
extern const char* malloc_conf;
const char* malloc_conf = "thp:always,metadata_thp:always";
}

#endif
