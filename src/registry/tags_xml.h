#pragma once
// Text-level readers of the registry answers. The NF-e manager relays the registry's XML as
// text; the fields are taken between tags, the way the answer has always been read, so a
// namespace or an extra element never changes what is found.
#include <QString>
#include <QStringList>

namespace zepra::registry {

/// What lies between the first opening tag `<tag>` (or `<tag attr…>`) and the first closing
/// tag `</tag>` after it; empty when either is missing or the element is empty (`<tag/>`).
QString GetValueTag(const QString& tag, const QString& texto);

/// Whether `texto` contains `parte` (case as written).
bool FindString(const QString& parte, const QString& texto);

/// The contents of every `tag` element of the text in document order (elements of that name
/// nested in one another are not expected in the answers).
QStringList ElementosTag(const QString& tag, const QString& texto);

/// HTML character references decoded once: `&#195;`, `&#xC3;` and the named entities of
/// HTML 4 (`&amp;`, `&atilde;`, `&ccedil;`, …). Unknown or malformed references are kept.
QString DecodificaEntidadesHtml(const QString& texto);

/// The digits of a text.
QString SoNumeros(const QString& texto);

} // namespace zepra::registry
