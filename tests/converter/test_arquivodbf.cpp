// The dBASE reader's header checks and the value conversion of each field type.
#include "conversorfixture.h"

#include "converter/arquivodbf.h"
#include "converter/estrutura.h"

using namespace conv;

namespace {
// Two records of 9 bytes each: the deletion mark, 3 bytes for CODIGO and 5 for VALOR. The sizes
// and counts in the fault messages expected below rest on these widths, so a field changed here
// changes them too.
EscritorDbf pequeno()
{
    EscritorDbf e({{"CODIGO", 'C', 3}, {"VALOR", 'N', 5, 2}});
    e.linha({"001", "1.00"}).linha({"002", "2.00"});
    return e;
}
}

class ArquivoDbfTest : public ConversorTest {};

TEST_F(ArquivoDbfTest, ReadsFieldsRecordsDeletedFlagAndLanguageDriver)
{
    EscritorDbf e({{"CODIGO", 'C', 3}, {"VALOR", 'N', 5, 2}, {"DT", 'D', 8}, {"OK", 'L', 1}}, 0x02, 850);
    // The second argument marks the record as deleted. Such a record still counts in registros()
    // and keeps its index, so a caller has to ask excluido() before using its values.
    e.linha({" 01", "-1.50", "20260131", "T"}).linha({"002"}, true);
    fonte("teste.DBF", e);
    // Written as teste.DBF and opened as TESTE.dbf: the lookup has to ignore letter case.
    ArquivoDbf a(plat::joinWin(origem, QStringLiteral("TESTE.dbf")));
    ASSERT_EQ(a.campos().size(), 4u);
    EXPECT_EQ(a.campos()[1].nome, QStringLiteral("VALOR"));
    EXPECT_EQ(a.campos()[1].tipo, 'N');
    EXPECT_EQ(a.campos()[1].largura, 5);
    EXPECT_EQ(a.campos()[1].decimais, 2);
    EXPECT_EQ(a.registros(), 2);
    EXPECT_EQ(paginaDoIdioma(a.idiomaDriver()), 850);
    const char* r = a.registro(0);
    EXPECT_FALSE(ArquivoDbf::excluido(r));
    EXPECT_EQ(a.bruto(r, 0), QByteArray(" 01"));     // leading blank kept
    EXPECT_EQ(a.bruto(r, 1), QByteArray("-1.50"));
    EXPECT_TRUE(ArquivoDbf::excluido(a.registro(1)));
}

// Each case damages a fresh copy of the same small file in one place, so the message can come from
// that fault alone. The header offsets used are 4 for the record count, 8 for the header length,
// 10 for the record length, and byte 11 of a 32-byte field descriptor for its type.
TEST_F(ArquivoDbfTest, AMalformedFileIsRefusedNamingFileAndFault)
{
    struct Caso {
        const char* nome;
        std::function<void(QByteArray&)> estraga;
        const char* falha;
    };
    // Cutting 6 bytes reaches into the second 9-byte record, which leaves 1 present. A header
    // length of 64 ends right after CODIGO's descriptor (32 + 32), where no terminator stands.
    const std::vector<Caso> casos = {
        {"vazio", [](QByteArray& b) { b.clear(); }, "arquivo vazio"},
        {"cabeçalho truncado", [](QByteArray& b) { b.truncate(20); }, "cabeçalho truncado"},
        {"registros truncados", [](QByteArray& b) { b.truncate(b.size() - 6); }, "arquivo truncado: 2 registros declarados, 1 presentes"},
        {"cabeçalho além do arquivo", [](QByteArray& b) { EscritorDbf::put16(b, 8, 500); }, "comprimento do cabeçalho inválido"},
        {"cabeçalho sem terminador", [](QByteArray& b) { EscritorDbf::put16(b, 8, 64); }, "sem terminador"},
        {"registro diferente dos campos", [](QByteArray& b) { EscritorDbf::put16(b, 10, 12); }, "tamanho do registro (12) difere da soma dos campos (9)"},
        {"contagem além do tamanho", [](QByteArray& b) { EscritorDbf::put32(b, 4, 10); }, "10 registros declarados, 2 presentes"},
        {"tipo desconhecido", [](QByteArray& b) { b[32 + 32 + 11] = 'X'; }, "campo VALOR de tipo desconhecido 'X'"},
        {"versão desconhecida", [](QByteArray& b) { b[0] = char(0x30); }, "versão desconhecida (byte 0x30)"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        QByteArray b = pequeno().bytes();
        c.estraga(b);
        EscritorDbf::gravaBytes(plat::joinWin(origem, QStringLiteral("RUIM.dbf")), b);
        try {
            // The checks run in the constructor, so a refused file gives no object to read from.
            ArquivoDbf a(plat::joinWin(origem, QStringLiteral("RUIM.dbf")));
            ADD_FAILURE() << "accepted";
        } catch (const Erro& e) {
            EXPECT_TRUE(e.texto().startsWith(QStringLiteral("Arquivo RUIM.dbf: "))) << e.what();
            EXPECT_TRUE(e.texto().contains(QString::fromUtf8(c.falha))) << e.what();
        }
    }
}

TEST_F(ArquivoDbfTest, GenericTargetTypes)
{
    // An N field without decimals becomes Short at width 4, since 9999 fits 16 bits; width 5
    // allows 99999, past 32767, and becomes Number. Decimals lead to Number at width 4 as well.
    // The size is 0 except for Alpha.
    struct Caso { CampoDbf c; plat::FieldType tipo; int tamanho; };
    const std::vector<Caso> casos = {
        {{"A", 'C', 12, 0, 0}, plat::FieldType::Alpha, 12},
        {{"B", 'N', 4, 0, 0}, plat::FieldType::Short, 0},
        {{"C", 'N', 5, 0, 0}, plat::FieldType::Number, 0},
        {{"D", 'N', 4, 1, 0}, plat::FieldType::Number, 0},
        {{"E", 'F', 10, 3, 0}, plat::FieldType::Number, 0},
        {{"F", 'D', 8, 0, 0}, plat::FieldType::Date, 0},
        {{"G", 'L', 1, 0, 0}, plat::FieldType::Logical, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.c.nome.toStdString());
        const plat::FieldDef f = campoGenerico(c.c);
        EXPECT_EQ(f.type, c.tipo);
        EXPECT_EQ(f.size, c.tamanho);
    }
}
