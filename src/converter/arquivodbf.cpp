/*
 * Checks the header of a dBASE table by hand and then reads its records through shapelib. The
 * constructor parses the header with a QFile, works out the offset of each field, closes the file
 * and opens it again with DBFOpenLL and the hooks below. From then on registro fetches a raw
 * record and bruto cuts one field out of it by the offsets of the first step. Two thread-local
 * variables link the hooks to the class: one carries the path in, the other carries shapelib's
 * error text out.
 */
#include "converter/arquivodbf.h"

#include "platform/safefile.h"
#include "platform/winpath.h"

#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <shapefil.h>

namespace conv {

namespace {

// shapelib opens "<base>.dbf" or "<base>.DBF" only; the hooks open the file as found, in any
// letter case, and no code page companion file. They have no user pointer: one file opens at
// a time on the one thread.
thread_local QByteArray t_arquivo;
// Cleared before the open and before each record read, so that a text found afterwards belongs to
// that call.
thread_local QString t_erro;

// The file with its position, so that the seek before every record read is skipped when the
// reader is already there (a real seek drops the stdio buffer).
struct Aberto {
    FILE* f;
    // Has to follow the real stdio position: le and posiciona both update it, and posiciona trusts
    // it when it skips a seek.
    SAOffset pos = 0;
};
Aberto* aberto(SAFile f) { return reinterpret_cast<Aberto*>(f); }

// The name given by shapelib serves only for the suffix test; the path opened is t_arquivo. A null
// return for other suffixes reads to shapelib as a companion file that does not exist.
SAFile abre(const char* nome, const char* modo)
{
    const QByteArray n(nome);
    if (!n.toLower().endsWith(".dbf")) return nullptr;
    FILE* f = std::fopen(t_arquivo.constData(), modo);
    if (!f) return nullptr;
    // A 64 KB buffer, set before the first read because setvbuf must come before any other
    // operation on the stream.
    std::setvbuf(f, nullptr, _IOFBF, 1 << 16);
    return reinterpret_cast<SAFile>(new Aberto{f});
}
SAOffset le(void* p, SAOffset tam, SAOffset n, SAFile f)
{
    const SAOffset lidos = std::fread(p, tam, n, aberto(f)->f);
    aberto(f)->pos += lidos * tam;
    return lidos;
}
// Zero items written: the table is open for reading only.
SAOffset escreve(void*, SAOffset, SAOffset, SAFile) { return 0; }
SAOffset posiciona(SAFile f, SAOffset pos, int de)
{
    Aberto* a = aberto(f);
    // In a front-to-back pass the offset asked for is where the last read ended, so the buffer is
    // kept.
    if (de == SEEK_SET && pos == a->pos) return 0;
    if (std::fseek(a->f, long(pos), de) != 0) return SAOffset(-1);
    a->pos = SAOffset(std::ftell(a->f));
    return 0;
}
SAOffset posicao(SAFile f) { return aberto(f)->pos; }
int descarrega(SAFile f) { return std::fflush(aberto(f)->f); }
int fecha(SAFile f)
{
    const int r = std::fclose(aberto(f)->f);
    // Frees the object that abre allocated; the handle is dead after this.
    delete aberto(f);
    return r;
}
int remove(const char*) { return -1; }
void erro(const char* msg) { t_erro = QString::fromLocal8Bit(msg); }
double numero(const char* s) { return std::atof(s); }

// Little-endian: the bytes 34 12 (hex) give 0x1234. The uchar casts keep bytes of 0x80 and above
// from being sign-extended.
unsigned u16(const QByteArray& b, int i) { return uchar(b[i]) | unsigned(uchar(b[i + 1])) << 8; }
unsigned u32(const QByteArray& b, int i) { return u16(b, i) | u16(b, i + 2) << 16; }

} // namespace

struct ArquivoDbf::Leitor {
    DBFHandle dbf = nullptr;
    // Also runs when the constructor throws after the open, because m_leitor is already built by
    // then.
    ~Leitor() { if (dbf) DBFClose(dbf); }
};

ArquivoDbf::ArquivoDbf(const QString& winPath) : m_caminho(winPath), m_leitor(std::make_unique<Leitor>())
{
    const QString nome = plat::extractFileName(winPath);
    auto falha = [&](const QString& motivo) { return Erro(QStringLiteral("Arquivo %1: %2").arg(nome, motivo)); };
    const QString host = plat::hostPath(winPath);
    QFile f(host);
    if (!f.open(QIODevice::ReadOnly)) throw falha(QStringLiteral("não foi possível abrir (%1)").arg(plat::deviceReason(f)));
    const qint64 tamanho = f.size();
    if (tamanho == 0) throw falha(QStringLiteral("arquivo vazio"));
    const QByteArray cab = f.read(32);
    if (cab.size() < 32) throw falha(QStringLiteral("cabeçalho truncado (%1 bytes)").arg(tamanho));
    const int versao = uchar(cab[0]);
    // dBASE III and IV, with or without a memo file.
    if (versao != 0x03 && versao != 0x04 && versao != 0x83 && versao != 0x8B)
        throw falha(QStringLiteral("versão desconhecida (byte 0x%1): não é uma tabela dBASE III ou IV")
                        .arg(QString::number(versao, 16).toUpper().rightJustified(2, QLatin1Char('0'))));
    m_registros = int(u32(cab, 4));
    const int cabecalho = int(u16(cab, 8));
    const int tamRegistro = int(u16(cab, 10));
    m_idioma = uchar(cab[29]);
    if (u32(cab, 4) > 0x7FFFFFFFu) throw falha(QStringLiteral("número de registros inválido"));
    // 33 is the smallest header possible: the 32 fixed bytes and the terminator.
    if (cabecalho < 33 || cabecalho > tamanho)
        throw falha(QStringLiteral("comprimento do cabeçalho inválido (%1 bytes, arquivo de %2)").arg(cabecalho).arg(tamanho));
    const QByteArray desc = f.read(cabecalho - 32);
    // Starts at 1 for the deletion flag: fields of widths 5 and 8 get the offsets 1 and 6, and the
    // record length must be 14.
    int soma = 1;
    int pos = 0;
    for (; pos + 32 <= desc.size() && uchar(desc[pos]) != 0x0D; pos += 32) {
        CampoDbf c;
        QByteArray n = desc.mid(pos, 11);
        if (const int z = n.indexOf('\0'); z >= 0) n.truncate(z);
        c.nome = QString::fromLatin1(n).trimmed();
        c.tipo = desc[pos + 11];
        c.largura = uchar(desc[pos + 16]);
        c.decimais = uchar(desc[pos + 17]);
        c.deslocamento = soma;
        if (c.tipo != 'C' && c.tipo != 'N' && c.tipo != 'F' && c.tipo != 'D' && c.tipo != 'L' && c.tipo != 'M')
            throw falha(QStringLiteral("campo %1 de tipo desconhecido '%2'").arg(c.nome, QString::fromLatin1(&c.tipo, 1)));
        if (c.nome.isEmpty() || c.largura == 0) throw falha(QStringLiteral("definição de campo inválida na posição %1").arg(m_campos.size() + 1));
        soma += c.largura;
        m_campos.push_back(c);
    }
    // The loop also stops when fewer than 32 bytes remain, so the terminator is tested again here.
    if (pos >= desc.size() || uchar(desc[pos]) != 0x0D || m_campos.empty())
        throw falha(QStringLiteral("comprimento do cabeçalho inválido (%1 bytes): definições de campos sem terminador").arg(cabecalho));
    // With one field or more, each at least one byte wide, soma is 2 or more; equality therefore
    // also keeps the division below from a zero divisor.
    if (tamRegistro != soma)
        throw falha(QStringLiteral("tamanho do registro (%1) difere da soma dos campos (%2)").arg(tamRegistro).arg(soma));
    // Whole division drops a trailing end-of-file byte: (238 - 97) / 14 gives 10 records, with one
    // byte left over.
    m_presentes = (tamanho - cabecalho) / tamRegistro;
    if (m_presentes < m_registros)
        throw falha(QStringLiteral("arquivo truncado: %1 registros declarados, %2 presentes").arg(m_registros).arg(m_presentes));
    f.close();

    SAHooks hooks;
    hooks.FOpen = abre;
    hooks.FRead = le;
    hooks.FWrite = escreve;
    hooks.FSeek = posiciona;
    hooks.FTell = posicao;
    hooks.FFlush = descarrega;
    hooks.FClose = fecha;
    hooks.Remove = remove;
    hooks.Error = erro;
    hooks.Atof = numero;
    // Must be set before DBFOpenLL, which calls abre during the open.
    t_arquivo = QFile::encodeName(host);
    t_erro.clear();
    m_leitor->dbf = DBFOpenLL(t_arquivo.constData(), "rb", &hooks);
    if (!m_leitor->dbf) throw falha(QStringLiteral("não foi possível ler: %1").arg(t_erro.isEmpty() ? QStringLiteral("formato inválido") : t_erro));
    // The offsets come from the parse above and the records from shapelib, so both must agree on
    // the layout.
    if (DBFGetRecordCount(m_leitor->dbf) != m_registros || DBFGetFieldCount(m_leitor->dbf) != int(m_campos.size()))
        throw falha(QStringLiteral("cabeçalho lido de forma diferente pela biblioteca"));
}

// Defined here because Leitor is incomplete in the header and unique_ptr needs the whole type to
// delete it.
ArquivoDbf::~ArquivoDbf() = default;

// The index is 0-based, but the error text counts records from 1.
const char* ArquivoDbf::registro(int i)
{
    t_erro.clear();
    const char* r = DBFReadTuple(m_leitor->dbf, i);
    if (!r)
        throw Erro(QStringLiteral("Arquivo %1: não foi possível ler o registro %2%3")
                       .arg(plat::extractFileName(m_caminho)).arg(i + 1)
                       .arg(t_erro.isEmpty() ? QString() : QStringLiteral(": ") + t_erro));
    return r;
}

// campo must be a valid index into campos(), and the view lives no longer than the record it
// points into.
QByteArrayView ArquivoDbf::bruto(const char* registro, int campo) const
{
    const CampoDbf& c = m_campos[size_t(campo)];
    return QByteArrayView(registro + c.deslocamento, c.largura);
}

int paginaDoIdioma(int id)
{
    switch (id) {
    case 0x01: case 0x09: case 0x0B: case 0x0D: case 0x0F: case 0x11: case 0x15: case 0x18: case 0x19: case 0x1B:
        return 437;
    case 0x02: case 0x0A: case 0x0E: case 0x10: case 0x12: case 0x14: case 0x16: case 0x1A: case 0x1D: case 0x25: case 0x37:
        return 850;
    case 0x24:
        return 860;
    case 0x03: case 0x57: case 0x58: case 0x59:
        return 1252;
    default:
        return 0;
    }
}

} // namespace conv
