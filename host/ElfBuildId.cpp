// The build id of an ELF program or library: the GNU build id note the linker wrote
// (-Wl,--build-id), found in the loaded object this code is part of.
#include <elf.h>
#include <link.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "host/BuildIdentity.h"

namespace host {

namespace {

// The GNU build id note of a loaded object, as hex digits; "" when it has none.
std::string buildIdOf(const dl_phdr_info* info) {
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_NOTE) continue;
        const auto* at = reinterpret_cast<const unsigned char*>(info->dlpi_addr + ph.p_vaddr);
        const unsigned char* end = at + ph.p_memsz;
        while (at + sizeof(ElfW(Nhdr)) <= end) {
            ElfW(Nhdr) note;
            std::memcpy(&note, at, sizeof note);
            const unsigned char* name = at + sizeof note;
            const unsigned char* desc = name + ((note.n_namesz + 3u) & ~3u);
            if (desc + note.n_descsz > end) break;
            if (note.n_type == NT_GNU_BUILD_ID && note.n_namesz == 4 &&
                std::memcmp(name, "GNU", 4) == 0) {
                std::string digits;
                for (size_t k = 0; k < note.n_descsz; ++k) {
                    digits += "0123456789abcdef"[desc[k] >> 4];
                    digits += "0123456789abcdef"[desc[k] & 15];
                }
                return digits;
            }
            at = desc + ((note.n_descsz + 3u) & ~3u);
        }
    }
    return "";
}

struct BuildSearch {
    uintptr_t code;  // an address in the object wanted
    std::string id;
};

int searchObject(dl_phdr_info* info, size_t, void* data) {
    auto* search = static_cast<BuildSearch*>(data);
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        const uintptr_t start = info->dlpi_addr + ph.p_vaddr;
        if (ph.p_type == PT_LOAD && search->code >= start && search->code < start + ph.p_memsz) {
            search->id = buildIdOf(info);
            return 1;
        }
    }
    return 0;
}

}  // namespace

std::string linkedBuildId() {
    // The object (program or library) this code was linked into: the game is in it too.
    BuildSearch search{reinterpret_cast<uintptr_t>(&searchObject), ""};
    dl_iterate_phdr(searchObject, &search);
    return search.id;
}

}  // namespace host
