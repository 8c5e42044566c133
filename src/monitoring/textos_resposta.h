#pragma once
// How much of a platform's answer leaves the process. A progress line (the window's panel,
// the terminal) shows a few kilobytes: the platform's message fields when the answer is JSON,
// else the start of the text. The integration log keeps the answer once per call, cut at a
// limit with a marker that says how much was left out. A body that is no text (a compressed
// answer nobody asked for, binary bytes) is named, never shown.
#include <QString>

#include <cstddef>
#include <string_view>

namespace zepra::monitoring {

/// Characters of an answer a progress line shows.
inline constexpr qsizetype kLimiteExibicao = 4096;
/// Characters of a request or an answer one log row keeps.
inline constexpr qsizetype kLimiteTextoLog = 128 * 1024;

/// The text itself when it has at most `limite` characters; otherwise its start followed by
/// "\n[… N de M caracteres cortados]" (never a half surrogate pair).
QString LimitaTexto(const QString& texto, qsizetype limite);

/// What a progress line shows of an answer: the whole text up to kLimiteExibicao
/// characters; a longer JSON object by its message members ("data: …; message: …") and its
/// size; anything else by its start and the marker of LimitaTexto.
QString ResumoResposta(const QString& texto);

/// When a body cannot be read as text: "[resposta compactada (gzip) de N bytes: não pode ser
/// lida como texto]" for a declared or recognisable compression, "[resposta binária …]" for
/// NUL bytes; "" for a body that is text.
QString DescricaoCorpoBinario(std::string_view corpo, std::string_view codificacao);

} // namespace zepra::monitoring
