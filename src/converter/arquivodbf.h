#pragma once
// A dBASE III/IV table file, read through shapelib. The header is checked before the file is
// opened (version, header length, record length against the field widths, file size against
// the record count, field types), so that a damaged or foreign file is refused with a text
// naming the file and its fault instead of being read half-way. A file holding more records
// than its header declares is read up to the declared count (the caller logs both). Memo
// fields are accepted, but their memo file is never read. Values are sliced from the raw
// record: shapelib's own string reader trims leading blanks, which codes may hold.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <memory>
#include <stdexcept>
#include <vector>

namespace conv {

// A fault that ends a conversion run, with the text the user sees.
class Erro : public std::runtime_error {
public:
    explicit Erro(const QString& texto) : std::runtime_error(texto.toStdString()), m_texto(texto) {}
    QString texto() const { return m_texto; }
private:
    QString m_texto;
};

// A field as the header declares it: type 'C', 'N', 'F', 'D', 'L' or 'M' (memo).
struct CampoDbf {
    QString nome;
    char tipo = 'C';
    int largura = 0;
    int decimais = 0;
    int deslocamento = 0;     // offset in the raw record (the deletion flag is byte 0)
};

class ArquivoDbf {
public:
    // winPath: a Windows path of the ".dbf" file. Throws Erro on any fault of the header.
    explicit ArquivoDbf(const QString& winPath);
    ~ArquivoDbf();
    ArquivoDbf(const ArquivoDbf&) = delete;
    ArquivoDbf& operator=(const ArquivoDbf&) = delete;

    QString caminho() const { return m_caminho; }
    const std::vector<CampoDbf>& campos() const { return m_campos; }
    int registros() const { return m_registros; }     // deleted records included
    qint64 presentes() const { return m_presentes; }  // whole records the file's size holds
    int idiomaDriver() const { return m_idioma; }     // the language-driver byte (0: none)

    // The raw record i (0-based): the deletion flag, then every field; valid until the next
    // call. Throws Erro when the file cannot be read there.
    const char* registro(int i);
    static bool excluido(const char* registro) { return registro[0] == '*'; }
    // The raw bytes of one field of a raw record (a view into it).
    QByteArrayView bruto(const char* registro, int campo) const;

private:
    QString m_caminho;
    std::vector<CampoDbf> m_campos;
    int m_registros = 0;
    qint64 m_presentes = 0;
    int m_idioma = 0;
    struct Leitor;
    std::unique_ptr<Leitor> m_leitor;
};

// The code page of a language-driver byte (437, 850, 860 or 1252); 0 when the byte names none
// of these.
int paginaDoIdioma(int idiomaDriver);

} // namespace conv
