#pragma once
// Texts of the grid components from the optional translation file "traducaodevexpress.ini":
// one INI section per language, in file order, each with key=text lines. A missing or malformed
// file leaves the grids with their built-in texts.
#include <QByteArray>
#include <QHash>
#include <QString>

#include <vector>

namespace zepra::forms {

/// Name of the translation file in the host executable's folder.
inline constexpr char ArquivoTraducaoGrade[] = "traducaodevexpress.ini";

class LocalizadorGrade {
public:
    LocalizadorGrade() = default;
    LocalizadorGrade(const LocalizadorGrade&) = delete;
    LocalizadorGrade& operator=(const LocalizadorGrade&) = delete;
    /// Stops being the module's active localizer.
    ~LocalizadorGrade();

    /// Loads the file; false, with nothing loaded, when it cannot be read or is malformed.
    bool LoadFromFile(const QString& caminho);
    /// Parses the file's contents (UTF-8, or Windows-1252 when not valid UTF-8); false, with
    /// nothing loaded, when malformed.
    bool LoadFromData(const QByteArray& conteudo);

    int LanguageCount() const { return static_cast<int>(idiomas_.size()); }
    /// Section name of a language; empty outside the range.
    QString LanguageName(int indice) const;
    /// Selects a language by its position (0 = first section), clamped to the languages loaded.
    void SetLanguageIndex(int indice);
    int LanguageIndex() const { return indice_; }

    /// An active localizer is the one the grids ask for their texts (the last one activated).
    void SetActive(bool ativo);
    bool Active() const;

    /// Text of the selected language for the key; empty when it has none.
    QString Texto(const QString& chave) const;

private:
    struct Idioma {
        QString nome;
        QHash<QString, QString> textos;
    };
    std::vector<Idioma> idiomas_;
    int indice_ = 0;
};

/// The active localizer's text for the key, or `padrao` when there is none.
QString TextoGrade(const QString& chave, const QString& padrao);

/// Bytes of Windows-1252 as text.
QString DecodificaWindows1252(const QByteArray& bytes);

} // namespace zepra::forms
