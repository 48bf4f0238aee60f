/*
 * Takes an output file from the overwrite question to its final name, and holds the lookups and
 * texts used around that. GeraArquivo calls the caller's callbacks in a fixed order: opening,
 * selected companies, closing, and only then the count that decides whether the temporary file is
 * kept or dropped. The caller owns the ArquivoSaida pointer; it is set before the first callback
 * runs so that the callbacks can write through it.
 */
#include "geracao.h"

#include "platform/messages.h"
#include "shell/globais.h"
#include "statutory/conferencia.h"
#include "platform/winpath.h"

#include <QRegularExpression>

bool PodeRegravar(const QString& caminho)
{
    return !plat::fileExists(caminho) ||
           plat::msgBox(plat::MsgKind::Confirmation, QStringLiteral("ARQUIVO ") + caminho + QStringLiteral(" Ja existe. Regravar ? "),
                        plat::BtnOk | plat::BtnCancel, QStringLiteral("Regravar")) == plat::BtnOk;
}

std::optional<QDate> DataDigitada(const QString& texto)
{
    const QString t = texto.trimmed();
    static const QRegularExpression mascara(QStringLiteral("^[ /_]*$"));
    // A set optional holding a null date means that nothing was typed, so a caller tests the
    // optional first and isNull() afterwards.
    if (mascara.match(t).hasMatch()) return QDate();
    static const QRegularExpression forma(QStringLiteral("^(\\d{2})/(\\d{2})/(\\d{4})$"));
    const auto m = forma.match(t);
    // Matching the form is not enough: 31/02/2024 matches it but makes an invalid QDate, and so
    // ends as nullopt.
    const QDate d = m.hasMatch() ? QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt()) : QDate();
    if (!d.isValid()) return std::nullopt;
    return d;
}

bool GeraArquivo(const QString& caminho, std::unique_ptr<ArquivoSaida>& arquivo, const std::vector<EmpresaGrade>& empresas,
                 const EscritaArquivo& escrita)
{
    if (!PodeRegravar(caminho)) return false;
    arquivo = std::make_unique<ArquivoSaida>(caminho);
    escrita.abertura();
    for (const EmpresaGrade& g : empresas)
        if (g.Selecionada) escrita.empresa(g);
    escrita.fechamento();
    // The count is read after the closing because a selected company may still stay out while its
    // callback runs.
    if (escrita.gravadas() == 0) {
        arquivo->descarta();
        QString t = QStringLiteral("Nenhuma empresa foi gravada no arquivo ") + caminho + QStringLiteral("; o arquivo anterior foi mantido.");
        if (escrita.semEmpresas) t += escrita.semEmpresas();
        plat::showWarning(t);
        return false;
    }
    arquivo->confirma();
    return true;
}

QString HistoricoPapel(plat::Table& fixa, const QString& codigo, const QString& descricao)
{
    if (fixa.findKey({{QStringLiteral("FCODIGO"), codigo}})) return fixa.fieldByName(QStringLiteral("FHISTORICO")).asString();
    plat::showMessage(QStringLiteral("Ocorrencia fixa ") + codigo + QStringLiteral(" (") + descricao + QStringLiteral(") nao existe"));
    return QString();
}

void AcrescentaEmpresaDoArquivo(plat::Table& t, const EmpresaDoArquivo& l)
{
    t.append();
    t.fieldByName(QStringLiteral("CGC")).setAsString(l.CGC);
    t.fieldByName(QStringLiteral("NOME")).setAsString(l.NOME);
    t.fieldByName(QStringLiteral("TIPO")).setAsString(l.TIPO);
    t.post();
}

QString TextoArquivoGerado(const QString& caminho) { return QStringLiteral("Arquivo gerado com sucesso!\n\n") + caminho; }

std::optional<sefip::Responsavel> ResponsavelCadastrado(const QString& codigo)
{
    plat::Table resp(G().DiretorioEmpresaAtual, QStringLiteral("RESPONSA.db"));
    resp.open();
    // The length test comes first, so an overlong code never reaches the key search.
    if (codigo.size() > 3 || !resp.findKey({{QStringLiteral("COD_RES"), codigo}})) return std::nullopt;
    return sefip::Responsavel::le(resp);
}

QStringList ProblemasResponsavel(const QString& codigo, const sefip::Responsavel& r)
{
    const QString dono = QStringLiteral("responsável %1 - %2").arg(codigo, r.NOME);
    return ProblemaInscricao(dono, r.TIPO, r.CGC) + ProblemasEndereco(dono, "00", {r.ENDERECO, r.BAIRRO, r.CEP, r.CIDADE, r.UF});
}
