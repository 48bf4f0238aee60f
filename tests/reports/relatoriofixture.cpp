/*
 * Prepares a report test's folder, tables, alias and login state, and runs prints without a
 * dialog. The constructor installs destino as the page engine; its overrides count each call and
 * pass opening, closing and discarding on to the real engine. SaidaGerada() then reads the file
 * named in the global state.
 */
#include "relatoriofixture.h"

#include "support/golden.h"

#include "schema/criacao.h"
#include "schema/tabelas.h"
#include "shell/globais.h"
#include "shell/impressao.h"

#include "platform/winpath.h"

#include <QDir>
#include <QFile>

void DestinoRoteirizado::EscolheImpressao()
{
    ++escolhas;
    // Runs before the settings are copied, so the callback can still change linhas or destino for
    // this print.
    if (aoEscolher) aoEscolher();
    Globais& g = G();
    g.LinhasPorPagina = linhas;
    g.DestinoImpressao = destino;
}

bool DestinoRoteirizado::AbreImpressao()
{
    ++aberturas;
    return MotorPaginas::AbreImpressao();
}

void DestinoRoteirizado::FechaImpressao()
{
    ++fechamentos;
    // Taken before the engine closes, while the title is still as the report left it.
    titulo = G().TituloRelatorio;
    MotorPaginas::FechaImpressao();
}

void DestinoRoteirizado::DescartaImpressao()
{
    ++descartes;
    MotorPaginas::DescartaImpressao();
}

RelatorioTest::RelatorioTest()
{
    plat::forceDirectories(pasta);
    schema::criaTabelas(pasta, schema::tabelasEmpresa());
    plat::Aliases::setPath(QStringLiteral("Folha"), pasta);
    Globais& g = G();
    g.NomeSistema = QStringLiteral("FOLHA DE PAGAMENTO");
    g.NomeFilial = QStringLiteral("EMPRESA MODELO LTDA");
    g.CodigoEmpresaAtual = QStringLiteral("001");
    g.CaptionSessao = QStringLiteral("Paymora - SUPERVISOR");
    g.DiretorioEmpresaAtual = pasta;
    g.Visualizador = QStringLiteral("C:\\Arquivos de programas\\Windows NT\\Acessórios\\wordpad.exe");
    g.DirIni = QStringLiteral("C:\\Paymora\\ini\\");
    g.OrientacaoImpressao = QLatin1Char('R');
    setMotorImpressao(&destino);
}

RelatorioTest::~RelatorioTest()
{
    // destino is a member and dies after this body, so the engine must let go of it first. The
    // discard below then no longer reaches its counters.
    setMotorImpressao(nullptr);
    // The engine's buffer and output outlive a test; leave them closed and empty.
    ::DescartaImpressao();
    plat::DataSet::closeAll(QStringLiteral("fim do teste"));
}

void RelatorioTest::Grava(const QString& tabela, const plat::FieldValues& valores)
{
    plat::Table t(pasta, tabela + QStringLiteral(".db"));
    t.open();
    t.append();
    for (const auto& [campo, valor] : valores) t.fieldByName(campo).setValue(valor);
    t.post();
    t.close();
}

QByteArray RelatorioTest::SaidaGerada() const
{
    if (G().DispositivoImpressao.isEmpty()) return {};
    return readHostFile(plat::hostPath(G().DispositivoImpressao));
}

void RelatorioTest::ComparaGolden(const QString& nome, const QByteArray& feito) const
{
    ::ComparaGolden(QStringLiteral("reports/") + nome, feito);
}
