/*
 * Puts the shared print settings behind G() into a known state for each test and offers steps for
 * opening a report and comparing its bytes. A test sets the page, opens, writes, closes with
 * FechaImpressao and then reads ArquivoGerado, whose path comes from DispositivoImpressao. Golden
 * supplies the expected bytes.
 */
#include "printfixture.h"

#include "shell/globais.h"
#include "shell/impressao.h"

#include "platform/winpath.h"

#include <QFile>

PrintTest::PrintTest()
{
    Globais& g = G();
    g.NomeSistema = QStringLiteral("FOLHA DE PAGAMENTO");
    g.NomeFilial = QStringLiteral("EMPRESA MODELO LTDA");
    g.Visualizador = QStringLiteral("C:\\Arquivos de programas\\Windows NT\\Acessórios\\wordpad.exe");
    g.PrefixoImpressora = QString(QChar(15));
    g.TipoImpressao = QLatin1Char('T');
    g.DestinoImpressao = QLatin1Char('I');
    g.OrientacaoImpressao = QLatin1Char('R');
}

PrintTest::~PrintTest()
{
    // The engine's buffer and output outlive a test; leave them closed and empty.
    G().TipoImpressao = QLatin1Char('T');
    // Runs before the members are destroyed, so a box or program started here still meets the
    // substitutes.
    FechaImpressao();
}

void PrintTest::ConfiguraRelatorioTexto(int linhasPorPagina)
{
    Globais& g = G();
    g.DestinoImpressao = QLatin1Char('V');
    g.LinhasPorPagina = linhasPorPagina;
    g.TamanhoPagina = linhasPorPagina;
    g.LarguraPagina = 132;
}

bool PrintTest::AbrePaginaUm(const QString& prefixo, int tamanho, int largura)
{
    Globais& g = G();
    g.PrefixoImpressora = prefixo;
    g.DestinoImpressao = QLatin1Char('V');
    g.TamanhoPagina = tamanho;
    g.LarguraPagina = largura;
    // Page 0 would not be written, so a test that skips the header starts at 1.
    g.PaginaAtual = 1;
    const bool aberta = AbreImpressao();
    LimpaPagina();
    return aberta;
}

QByteArray PrintTest::Golden(const QString& nome) const
{
    QFile f(QStringLiteral(PAYMORA_GOLDEN_DIR "/print/") + nome);
    // On failure the test goes on and the result is empty bytes.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << nome.toStdString();
    return f.readAll();
}

QByteArray PrintTest::ArquivoGerado() const
{
    return readHostFile(plat::hostPath(G().DispositivoImpressao));
}
