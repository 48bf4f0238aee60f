#include "impressao.h"

#include "saidasrelatorio.h"

#include "configimpressao.h"
#include "fotipoimpr.h"
#include "shell/arquivosini.h"
#include "globais.h"

#include "platform/clock.h"
#include "platform/encoding.h"
#include "platform/ini.h"
#include "platform/launcher.h"
#include "platform/messages.h"
#include "platform/printing.h"
#include "platform/safefile.h"
#include "platform/winpath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

namespace {

const QChar kCompactado(15);

// Where the raw text of the current report goes.
enum class Saida { Fechada, Arquivo, Fila, Dispositivo, Falhou };

struct EstadoSaida {
    Saida tipo = Saida::Fechada;
    std::unique_ptr<QFile> arquivo; // temporary report file
    QString alvo;                   // CUPS queue or host device node
    QByteArray bytes;               // raw job, sent when the output is closed
    bool erroGrafico = false;       // one error box per report, not one per page
};

EstadoSaida& saida()
{
    static EstadoSaida s;
    return s;
}

TratadorRelatorio& tratadorGrafico()
{
    static TratadorRelatorio fn;
    return fn;
}

TratadorRelatorio& tratadorExcel()
{
    static TratadorRelatorio fn;
    return fn;
}

void falha(const QString& texto)
{
    EstadoSaida& s = saida();
    if (s.arquivo) s.arquivo->close();
    s.arquivo.reset();
    s.bytes.clear();
    s.tipo = Saida::Falhou;
    plat::showError(texto);
}

void descartaSaida()
{
    EstadoSaida& s = saida();
    if (s.arquivo) s.arquivo->close();
    s.arquivo.reset();
    s.bytes.clear();
    s.alvo.clear();
    s.tipo = Saida::Fechada;
}

// Deletes the temporary report files of earlier days; today's stay. A file that
// cannot be deleted (in use) stays without a message.
void LimpaTemporarios(const QString& novoNome)
{
    const QString prefixo = novoNome.left(8);
    QDir dir(plat::hostPath(G().DirImpTmp));
    const QStringList nomes = dir.entryList({QStringLiteral("Tmp*.IMP")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString& nome : nomes) {
        // QDir's name filter already ignores case; be explicit for file systems that differ.
        if (!nome.startsWith(QLatin1String("tmp"), Qt::CaseInsensitive) || !nome.endsWith(QLatin1String(".imp"), Qt::CaseInsensitive))
            continue;
        if (nome.left(8).compare(prefixo, Qt::CaseInsensitive) != 0)
            dir.remove(nome);
    }
}

// A printer device text ("LPT1", a queue name, a line of "C:\Printers.txt") becomes a CUPS
// queue or a device node: first through [Dispositivos] of the settings file, else when the
// system lists a queue of that name. Nothing else: the text is never opened as a path.
bool ResolveDispositivo(const QString& dispositivo, Saida& tipo, QString& alvo)
{
    const QString mapa = plat::IniFile(ArquivoConfigImpressao())
                             .readString(QStringLiteral("Dispositivos"), dispositivo).trimmed();
    if (!mapa.isEmpty()) {
        tipo = mapa.startsWith(QLatin1Char('/')) ? Saida::Dispositivo : Saida::Fila;
        alvo = mapa;
        return true;
    }
    if (plat::isPrinterQueue(dispositivo)) {
        tipo = Saida::Fila;
        alvo = dispositivo;
        return true;
    }
    return false;
}

void Grava(const QByteArray& dados)
{
    EstadoSaida& s = saida();
    switch (s.tipo) {
    case Saida::Arquivo:
        if (s.arquivo->write(dados) != dados.size())
            falha(QStringLiteral("Erro ao gravar o arquivo de impressão %1: %2")
                      .arg(G().DispositivoImpressao, plat::deviceReason(*s.arquivo)));
        break;
    case Saida::Fila:
    case Saida::Dispositivo:
        s.bytes.append(dados);
        break;
    case Saida::Fechada:
        falha(QStringLiteral("A saída de impressão não foi aberta."));
        break;
    case Saida::Falhou:
        break; // already reported when it failed
    }
}

QByteArray PaginaTexto(int tamanho, int largura)
{
    const Globais& g = G();
    QByteArray r;
    if (!g.PrefixoImpressora.isEmpty())
        r += plat::toCp1252(g.PrefixoImpressora) + QByteArray("\x1b" "2");
    for (int linha = 1; linha <= tamanho; ++linha) {
        QByteArray t = BufferPagina().LinhaBruta(linha, largura);
        if (std::all_of(t.begin(), t.end(), [](char c) { return c == ' '; }))
            t = " ";
        r += t;
        r += "\r\n";
    }
    return r;
}

void PaginaGrafica(int tamanho, int largura)
{
    const Globais& g = G();
    plat::GraphicPage p;
    p.landscape = g.OrientacaoImpressao != QLatin1Char('R');
    p.jobTitle = g.NomeSistema;
    p.fontFamily = QStringLiteral("Courier New");
    p.pointSize = g.PrefixoImpressora == QString(kCompactado) ? (p.landscape ? 8 : 7) : 12;
    p.lines.resize(std::size_t(tamanho));
    for (int linha = 1; linha <= tamanho; ++linha) {
        QStringList& cells = p.lines[std::size_t(linha - 1)];
        cells.reserve(largura);
        for (int col = 1; col <= largura; ++col)
            cells << BufferPagina().Celula(linha, col);
    }
    const plat::PrintResult r = plat::printGraphicPage(p);
    if (!r.ok && !saida().erroGrafico) {
        saida().erroGrafico = true;
        // No printer chosen (the printer dialog of "Tipo de Impressão" cancelled) and none by
        // default: say so instead of naming the printer "".
        const plat::GraphicPrinter escolhida = plat::currentPrinter();
        plat::showError(escolhida.printerName.isEmpty() && escolhida.pdfFile.isEmpty()
                            ? QString::fromUtf8("Nenhuma impressora escolhida para a impressão gráfica: escolha a "
                                                "impressora em \"Tipo de Impressão\" (Grafico) e imprima novamente.")
                            : r.error);
    }
}

// A fraction of a day in general number format: up to 15 significant digits,
// no trailing zeros.
QString FracaoDia(double f)
{
    if (f <= 0) return QStringLiteral("0");
    const int inteiros = int(std::floor(std::log10(f))) + 1;
    QString s = QString::number(f, 'f', std::clamp(15 - inteiros, 0, 20));
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0'))) s.chop(1);
        if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    }
    return s;
}

// The viewer opens the file; where it cannot (no program for the file, none at all) the
// system's own preview shows it, so the clerk is never left with nothing. The file stays
// either way, as a viewer's file does.
void AbreVisualizador(const QString& arquivo, const QString& titulo)
{
    auto preview = [arquivo, titulo] {
        // Also run from the event loop, where nothing would catch it.
        try {
            MostraRelatorioTexto(arquivo, titulo);
        } catch (const std::exception& e) {
            plat::showError(QString::fromStdString(e.what()));
        }
    };
    // The desktop's opener tries its fallbacks for seconds before it gives up on a file it
    // has no application for: ask the desktop first, and show the preview at once.
    if (plat::hostProgram(G().Visualizador) == plat::desktopOpener() && !plat::hasDesktopHandler(plat::hostPath(arquivo))) {
        preview();
        return;
    }
    if (!plat::startProgramWatched(G().Visualizador, {plat::hostPath(arquivo)}, preview)) preview();
}

} // namespace

TBufferPagina& BufferPagina()
{
    static TBufferPagina buffer;
    return buffer;
}

void EscolheImpressao()
{
    if (!foTipoImpr) foTipoImpr = new TfoTipoImpr();
    foTipoImpr->exec();
}

QString NomeArquivoTemporario()
{
    const QDateTime agora = plat::clock().now();
    const qint64 dias = QDate(1899, 12, 30).daysTo(agora.date());
    const double fracao = agora.time().msecsSinceStartOfDay() / 86400000.0;
    QString digitos = QString::number(dias) + FracaoDia(fracao);
    digitos.remove(QLatin1Char('.'));
    digitos.remove(QLatin1Char(','));
    return G().DirImpTmp + QStringLiteral("TMP") + digitos + QStringLiteral(".IMP");
}

bool AbreImpressao()
{
    LeDiretoriosImpressao();
    descartaSaida();
    EstadoSaida& s = saida();
    s.erroGrafico = false;
    Globais& g = G();
    if (g.TipoImpressao != QLatin1Char('T')) return true; // graphic: each page is its own job

    const QChar d = g.DestinoImpressao;
    if (d == QLatin1Char('V') || d == QLatin1Char('@') || d == QLatin1Char('$')) {
        g.DispositivoImpressao = NomeArquivoTemporario();
        LimpaTemporarios(plat::extractFileName(g.DispositivoImpressao));
        plat::forceDirectories(g.DirImpTmp);
        auto f = std::make_unique<QFile>(plat::hostPath(g.DispositivoImpressao));
        if (!f->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            falha(QStringLiteral("Não foi possível criar o arquivo de impressão %1: %2")
                      .arg(g.DispositivoImpressao, plat::deviceReason(*f)));
            return false;
        }
        // The report's lines hold names and pay: for the owner's eyes only.
        f->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        s.arquivo = std::move(f);
        s.tipo = Saida::Arquivo;
        return true;
    }

    const QString dispositivo = g.DispositivoImpressao.isEmpty() ? QStringLiteral("LPT1") : g.DispositivoImpressao;
    if (!ResolveDispositivo(dispositivo, s.tipo, s.alvo)) {
        falha(QStringLiteral("Dispositivo de impressão não configurado: %1").arg(dispositivo));
        return false;
    }
    return true;
}

void LimpaPagina() { BufferPagina().Limpa(); }

void LiberaPagina()
{
    BufferPagina().Libera();
    G().TituloRelatorio.clear();
}

void EscreveTexto(int linha, int coluna, const QString& texto)
{
    if (texto.isEmpty()) return;
    TBufferPagina& b = BufferPagina();
    if (texto.at(0) < QLatin1Char(' ')) {
        b.DefineCelula(linha, coluna, texto);
        return;
    }
    if (linha < 1 || linha > TBufferPagina::Linhas) return;
    // One cell per character: one outside the Basic Multilingual Plane (two UTF-16 units)
    // has no byte in the printer's code page and takes one cell as "?".
    int col = coluna;
    for (qsizetype i = 0; i < texto.size() && col <= TBufferPagina::Colunas; ++i, ++col) {
        QChar c = texto.at(i);
        if (c.isSurrogate()) {
            if (c.isHighSurrogate() && i + 1 < texto.size() && texto.at(i + 1).isLowSurrogate()) ++i;
            c = QLatin1Char('?');
        }
        if (col >= 1) b.DefineCelula(linha, col, QString(c));
    }
}

QString SemControles(const QString& texto)
{
    QString t = texto;
    for (QChar& c : t)
        if (c.unicode() < 0x20) c = QLatin1Char(' ');
    return t;
}

void CabecalhoPadrao(const QString& titulo, const QString& subtitulo)
{
    DescarregaPagina();
    LimpaPagina();
    Globais& g = G();
    if (!titulo.isEmpty() && g.TituloRelatorio.isEmpty()) g.TituloRelatorio = titulo;
    const QDateTime agora = plat::clock().now();
    const int direita = g.LarguraPagina - 15;

    g.LinhaAtual = 1;
    // The branch name and the titles are data: a control character in them would reach the
    // printer as a command (EscreveTexto takes a text that starts with one as a sequence).
    EscreveTexto(g.LinhaAtual, 1, SemControles(g.NomeSistema + QLatin1Char(':') + g.NomeFilial));
    EscreveTexto(g.LinhaAtual, direita, QStringLiteral("DATA.:") + agora.date().toString(QStringLiteral("dd/MM/yyyy")));
    g.LinhaAtual = 2;
    EscreveTexto(g.LinhaAtual, 1, QStringLiteral("SISTEMA: TOVIAN INFORMATICA LTDA"));
    EscreveTexto(g.LinhaAtual, direita, QStringLiteral("HORA.:  ") + agora.time().toString(QStringLiteral("HH:mm:ss")));
    g.LinhaAtual = 3;
    EscreveTexto(g.LinhaAtual, 1, SemControles(titulo));
    EscreveTexto(g.LinhaAtual, direita, QStringLiteral("PAG..:") + QString::asprintf("%10.10d", g.PaginaAtual));
    if (!subtitulo.isEmpty()) {
        g.LinhaAtual = 4;
        EscreveTexto(g.LinhaAtual, 1, SemControles(subtitulo));
    }
    g.LinhaAtual = g.LinhaAtual + 1;
    EscreveTexto(g.LinhaAtual, 1, QString(std::max(0, g.LarguraPagina), QLatin1Char('-')));
}

void DescarregaPagina()
{
    Globais& g = G();
    if (g.PaginaAtual > 0) {
        // The page sizes are kept inside the buffer.
        const int tamanho = std::clamp(g.TamanhoPagina, 0, int(TBufferPagina::Linhas));
        const int largura = std::clamp(g.LarguraPagina, 0, int(TBufferPagina::Colunas));
        if (g.TipoImpressao == QLatin1Char('T'))
            Grava(PaginaTexto(tamanho, largura));
        else
            PaginaGrafica(tamanho, largura);
    }
    g.PaginaAtual = g.PaginaAtual + 1;
}

void DeslocaPagina(int linhas) { BufferPagina().Desloca(linhas); }

void FechaImpressao()
{
    Globais& g = G();
    if (g.TipoImpressao == QLatin1Char('T')) {
        QCoreApplication::processEvents();
        EstadoSaida& s = saida();
        bool pronto = false;
        switch (s.tipo) {
        case Saida::Arquivo:
            pronto = s.arquivo->flush();
            s.arquivo->close();
            if (!pronto)
                falha(QStringLiteral("Erro ao gravar o arquivo de impressão %1").arg(g.DispositivoImpressao));
            break;
        case Saida::Fila:
        case Saida::Dispositivo:
            if (!s.bytes.isEmpty()) {
                const plat::PrintResult r = s.tipo == Saida::Fila ? plat::sendRawJob(s.alvo, s.bytes)
                                                                   : plat::writeRawDevice(s.alvo, s.bytes);
                if (!r.ok) falha(r.error);
            }
            break;
        case Saida::Fechada:
        case Saida::Falhou:
            break;
        }
        if (pronto && g.PaginaAtual > 0) {
            const QChar d = g.DestinoImpressao;
            if (d == QLatin1Char('V'))
                AbreVisualizador(g.DispositivoImpressao, g.TituloRelatorio);
            else if (d == QLatin1Char('@'))
                tratadorGrafico() ? tratadorGrafico()(g.DispositivoImpressao) : VisualizaRelatorioGrafico(g.DispositivoImpressao);
            else if (d == QLatin1Char('$'))
                tratadorExcel() ? tratadorExcel()(g.DispositivoImpressao) : ExportaRelatorioExcel(g.DispositivoImpressao);
        }
        descartaSaida();
    }
    LiberaPagina();
}

void DescartaImpressao()
{
    descartaSaida();
    LiberaPagina();
}

void SetVisualizaRelatorioGrafico(TratadorRelatorio fn) { tratadorGrafico() = std::move(fn); }
void SetExportaRelatorioExcel(TratadorRelatorio fn) { tratadorExcel() = std::move(fn); }


