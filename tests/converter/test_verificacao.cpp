// The table-check program, and a whole company converted and checked by it.
#include "conversorfixture.h"

#include "converter/verificacao.h"

#include <QProcess>

using namespace conv;

namespace {
// A dBASE file for a catalogue table, with two rows of distinct keys.
EscritorDbf dbfDoCatalogo(const plat::TableDef& def)
{
    // The columns follow the catalogue's fields in name and order, so each value list built below
    // lines up with them by position.
    std::vector<CampoTeste> campos;
    for (const plat::FieldDef& f : def.fields) {
        const QByteArray n = f.name.toLatin1();
        switch (f.type) {
        case plat::FieldType::Alpha: campos.push_back({n, 'C', f.size}); break;
        // Width 15 with 4 decimals, while the other numeric columns have no decimals.
        case plat::FieldType::Number: campos.push_back({n, 'N', 15, 4}); break;
        case plat::FieldType::Short: campos.push_back({n, 'N', 4}); break;
        case plat::FieldType::Date: campos.push_back({n, 'D', 8}); break;
        case plat::FieldType::Logical: campos.push_back({n, 'L', 1}); break;
        // The remaining types, such as Long, are written as whole numbers 9 wide.
        default: campos.push_back({n, 'N', 9}); break;
        }
    }
    EscritorDbf e(campos);
    for (int r = 1; r <= 2; ++r) {
        QStringList v;
        for (const CampoTeste& c : campos) {
            // Zero-padded to three characters, or to the column width if that is smaller: row 2
            // gives "002" in a column of 6 and "2" in a column of 1, so the value always fits.
            if (c.tipo == 'C') v << QString::number(r).rightJustified(std::min(c.largura, 3), u'0');
            else if (c.tipo == 'N') v << QString::number(r);
            else if (c.tipo == 'D') v << QStringLiteral("20260101");
            else v << QStringLiteral("T");
        }
        e.linha(std::vector<QString>(v.begin(), v.end()));
    }
    return e;
}
}

// Uses the shared converter fixture as it is, with its source and target folders, configuration,
// log and recorded messages.
class VerificacaoTest : public ConversorTest {};

TEST_F(VerificacaoTest, AWholeCompanyConvertsAndPassesTheTableCheck)
{
    // One source file for each table of the company catalogue, so the conversion has no table to
    // skip.
    for (const plat::TableDef& def : schema::tabelasEmpresa())
        dbfDoCatalogo(def).grava(plat::joinWin(origem, def.name + QStringLiteral(".DBF")));
    // Path of the built check program, which the conversion starts after it has stored the tables.
    // Its verdict ends the closing message.
    cfg.verificador = QStringLiteral(VERIMAX);
    // Must come before the run, because the launcher service in place at that moment decides
    // whether a process is really started.
    plat::setLauncherService(nullptr);                          // the real program
    ASSERT_TRUE(roda()) << erro().toStdString();
    ASSERT_EQ(msgs.shown.size(), 1u) << msgs.texts().join(u'\n').toStdString();
    EXPECT_TRUE(msgs.shown[0].text.endsWith(QString::fromUtf8("Verificação das tabelas: nenhum problema encontrado.")))
        << msgs.shown[0].text.toStdString();
    EXPECT_TRUE(reg.linhas.isEmpty()) << reg.linhas.join(u'\n').toStdString();
    // One per catalogue table. A table added to the company catalogue also gets a source file
    // above, so this number has to change with it.
    EXPECT_EQ(reg.tabelasFeitas, 22);
    // The same check called directly, without the program in between: an empty list means no
    // findings.
    EXPECT_TRUE(schema::verifica(destino, schema::tabelasEmpresa()).isEmpty());

    // Opens a converted table through a secondary index, which shows that the index exists in the
    // target and covers both rows.
    plat::Table t(destino, QStringLiteral("CADFUN.db"));
    t.setIndexName(QStringLiteral("Pis_DataAdmis"));
    t.open();
    EXPECT_EQ(t.recordCount(), 2);
    // Only the first two fields are compared, so the index may carry more after them.
    EXPECT_EQ(t.indexFieldNames().mid(0, 2), (QStringList{QStringLiteral("NR_PIS"), QStringLiteral("DT_ADMIS")}));
}

// Exit code 254 is kept apart from 0 for no findings, 1 for findings and 2 for bad arguments,
// which the other tests cover.
TEST_F(VerificacaoTest, ATableInUseElsewhereGivesExitCode254)
{
    plat::forceDirectories(destino);
    schema::criaTabelas(destino, schema::tabelasEmpresa());
    QProcess outro;
    // The helper demands a code argument even in exclusive mode, where it is not used, so "-"
    // fills the place.
    outro.start(QStringLiteral(DB_LOCK_HELPER), {destino, QStringLiteral("CADFUN.db"), QStringLiteral("-"), QStringLiteral("exclusive")});
    // The helper prints OPEN only once it holds the table. Starting the check earlier would race
    // with that and could find the table free.
    ASSERT_TRUE(outro.waitForReadyRead(10000));
    ASSERT_EQ(outro.readLine().trimmed(), QByteArray("OPEN"));

    QProcess verimax;
    verimax.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    verimax.start(QStringLiteral(VERIMAX), argumentosVerificador(destino));
    ASSERT_TRUE(verimax.waitForFinished(20000));
    EXPECT_EQ(verimax.exitCode(), 254);
    EXPECT_TRUE(verimax.readAllStandardOutput().contains("CADFUN"));
    // The helper keeps the table open until its input ends. Closing the channel ends its loop, and
    // waiting for its exit makes sure the lock is gone before the next check.
    outro.closeWriteChannel();
    outro.waitForFinished(5000);

    QString saida;
    // The same folder passes once the helper has gone, so the lock alone caused the 254.
    EXPECT_EQ(programaVerificador(argumentosVerificador(destino), saida), 0) << saida.toStdString();
}

TEST_F(VerificacaoTest, FindingsAndBadArguments)
{
    plat::forceDirectories(destino);
    // A copy of the definition, so the changes below do not reach the catalogue that the check
    // compares with.
    plat::TableDef cadfun = *schema::findTable(QStringLiteral("CADFUN"));
    cadfun.fields.erase(cadfun.fields.begin() + 1);              // NOME missing
    cadfun.indexes.clear();
    // CADFUN is the only table created here, so the check must also report the others, such as
    // FILIAL, as not existing.
    plat::Database(destino).createTable(cadfun);
    QString saida;
    EXPECT_EQ(programaVerificador(argumentosVerificador(destino), saida), 1);
    EXPECT_TRUE(saida.contains(QStringLiteral("Tabela CADFUN: falta o campo NOME"))) << saida.toStdString();
    EXPECT_TRUE(saida.contains(QStringLiteral("Tabela FILIAL: não existe")));
    // Three ways to get exit code 2: the switch -X beside an existing folder, no folder given at
    // all, and a folder that was not created.
    EXPECT_EQ(programaVerificador({QStringLiteral("-X"), QStringLiteral("/F") + destino}, saida), 2);
    EXPECT_EQ(programaVerificador({QStringLiteral("-Q+")}, saida), 2);
    EXPECT_EQ(programaVerificador({QStringLiteral("/FE:\\nada")}, saida), 2);
}

// A folder made when the catalogue held the events' index twice ("id_ocor_hcod", of the
// fields of "id_ocor_func2"): the check removes the copy, says so, and finds nothing.
TEST_F(VerificacaoTest, TheCopyOfAnIndexThatFoldersMadeBeforeHoldIsRemoved)
{
    plat::forceDirectories(destino);
    schema::criaTabelas(destino, schema::tabelasEmpresa());
    const plat::IndexDef* func2 = schema::findIndex(*schema::findTable(QStringLiteral("OCORRENC")), QStringLiteral("id_ocor_func2"));
    ASSERT_NE(func2, nullptr);
    // Takes its fields from the catalogue's own index, so the two differ in name and hold the same
    // key.
    plat::Database(destino).addIndex(QStringLiteral("OCORRENC"), {QStringLiteral("id_ocor_hcod"), func2->fields, false, false});
    {
        // One row goes in while both indexes exist, so the later lookup shows that dropping the
        // copy leaves data and order intact. The block ends the table's life before the check
        // runs.
        plat::Table t(destino, QStringLiteral("OCORRENC.db"));
        t.open();
        t.append();
        for (const auto& [c, v] : std::vector<std::pair<const char*, const char*>>{
                 {"OCORRANO", "2026"}, {"OCORRMES", "03"}, {"TIPOFOLHA", "F"}, {"HCODIGO", "001"}, {"CODFUN", "000001"}})
            t.fieldByName(QLatin1String(c)).setAsString(QLatin1String(v));
        t.post();
    }
    QString saida;
    // Removing a copy is reported in the output but is no finding, so the exit code stays 0.
    EXPECT_EQ(programaVerificador(argumentosVerificador(destino), saida), 0) << saida.toStdString();
    EXPECT_EQ(saida, QString::fromUtf8("Tabela OCORRENC: índice id_ocor_hcod removido (cópia do índice id_ocor_func2)\n"));
    QStringList indices;
    // Read back from the folder itself and not from the catalogue, to prove the copy is gone from
    // storage.
    for (const plat::IndexDef& ix : plat::Database(destino).tableDef(QStringLiteral("OCORRENC")).indexes) indices << ix.name;
    EXPECT_EQ(indices, (QStringList{QStringLiteral("id_ocor_func"), QStringLiteral("id_ocor_func2"), QStringLiteral("id_ocor_ano_hcod")}));
    EXPECT_TRUE(plat::Database(destino).integrityCheck().isEmpty());
    // The order the cursors walk is still there, and the rows.
    plat::Table t(destino, QStringLiteral("OCORRENC.db"));
    t.setIndexName(QStringLiteral("id_ocor_func2"));
    t.open();
    EXPECT_EQ(t.recordCount(), 1);
    ASSERT_TRUE(t.findKey({{"CODFUN", "000001"}, {"TIPOFOLHA", "F"}, {"HCODIGO", "001"}}));
    // Closed first, so the second check does not meet a table still held open by this test.
    t.close();
    // Nothing more to remove.
    saida.clear();
    EXPECT_EQ(programaVerificador(argumentosVerificador(destino), saida), 0);
    EXPECT_TRUE(saida.isEmpty()) << saida.toStdString();
}
