// libFuzzer target: the ":NAME" bind translation on any statement text (statements carry
// texts the user typed, such as a search in the window or settings, only as binds, but the
// scanner walks quotes, comments and dollar quotes of every statement).
#include "common/db/named_params.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
    const std::string_view sql(reinterpret_cast<const char*>(dados), tamanho);
    const auto r = zepra::db::translateNamedParams(sql);

    // a text without a colon has no bind and comes back as it was
    const auto doisPontos = static_cast<size_t>(std::count(sql.begin(), sql.end(), ':'));
    if (doisPontos == 0 && (r.text != sql || !r.names.empty())) __builtin_trap();
    // each bind costs at least one colon; names are distinct, non-empty and in capitals
    if (r.names.size() > doisPontos) __builtin_trap();
    for (size_t i = 0; i < r.names.size(); ++i) {
        const auto& nome = r.names[i];
        if (nome.empty()) __builtin_trap();
        for (char c : nome)
            if (c >= 'a' && c <= 'z') __builtin_trap();
        for (size_t j = 0; j < i; ++j)
            if (r.names[j] == nome) __builtin_trap();
    }
    // every name found is referenced in the text
    if (!r.names.empty() && r.text.find('$') == std::string::npos) __builtin_trap();
    return 0;
}
