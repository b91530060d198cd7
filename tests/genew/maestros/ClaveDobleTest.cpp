// A master whose key has two parts (a customer and an article): each part's
// edit checked on leaving it, the pair looked up on leaving the second, and
// "Aceptar" starting the next record with the first part kept; a declared
// display format kept when the table is opened again.
#include <support/ImprimirQString.h>
#include <support/ventanas/NegocioFixture.h>

#include <genew/core/ConexionInicial.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNTable.h>
#include <genew/maestros/FormMaestro.h>
#include <platform/base/ApplicationRegistry.h>
#include <platform/base/Exception.h>
#include <platform/data/Field.h>
#include <platform/ui/DBCtrls.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// The article "BAJA" is refused by the master's own check, without a word of the pattern's.
class TfPRUEBAPARE : public TFormMaestro
{
    QVN_PUBLISHED
public:
    explicit TfPRUEBAPARE(TComponent *AOwner)
        : TFormMaestro(AOwner, TMaestro("fPRUEBAPARE", "PAREJAP", "Parejas de Prueba")
                                   .Clave("CodigoCliente", "CodigoArticulo")
                                   .Columna("CodigoCliente", "Código Cliente")
                                   .Columna("CodigoArticulo", "Código Artículo")
                                   .Pagina("PaginaGeneral", "General")
                                   .Columna("Precio", "Precio", {.Formato = "#,##0.00"}))
    {}
    QList<TDBEdit *> Comprobados;

protected:
    void ComprobarSalidaClave(TDBEdit *Edit) override
    {
        Comprobados << Edit;
        if (Edit == EditCodigo && Edit->text() == u"BAJA") {
            MensajeAviso(QStringLiteral("No existe el Articulo"));
            Abort();
        }
    }
};

const TMetaClass &TfPRUEBAPARE::StaticMetaClass()
{
    static const TMetaClass meta(QStringLiteral("TfPRUEBAPARE"), &TFormMaestro::StaticMetaClass());
    return meta;
}

class ClaveDoble : public NegocioFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(NegocioFixture::SetUp());
        Empresa(QStringLiteral("CREATE TABLE PAREJAP (CodigoCliente INTEGER NOT NULL, CodigoArticulo VARCHAR(30) "
                               "NOT NULL, Precio FLOAT NULL, CONSTRAINT PAREJAP_Clave1 PRIMARY KEY "
                               "(CodigoCliente, CodigoArticulo))"));
        Empresa(QStringLiteral("INSERT INTO PAREJAP (CodigoCliente, CodigoArticulo, Precio) VALUES (10, 'A''1', 3)"));
        form = TForm::Create<TfPRUEBAPARE>(&TApplicationRegistry::Instance());
        mensajes.Mostrados.clear();
    }
    void TearDown() override
    {
        if (form)
            form->Free();
        NegocioFixture::TearDown();
    }
    // Leaves the edit after typing Texto: the warnings shown, "" when it passed silently, "abort" appended
    // when the exit was refused.
    QString Salir(TDBEdit *Edit, const char *Texto)
    {
        mensajes.Mostrados.clear();
        Edit->setText(QString::fromUtf8(Texto));
        QString resultado;
        try {
            if (Edit == form->EditCodigoP1)
                form->CampoClaveP1Exit(Edit);
            else
                form->CampoClaveExit(Edit);
        } catch (const EAbort &) {
            resultado = QStringLiteral("abort");
        }
        return (QStringList(mensajes.Textos()) << resultado).join(u'|');
    }
    TfPRUEBAPARE *form = nullptr;
};

} // namespace

TEST_F(ClaveDoble, EachPartHasItsEditAndBothAreTypedOnlyInANewRecord)
{
    ASSERT_TRUE(form->EditCodigoP1 && form->EditCodigo);
    EXPECT_EQ(form->EditCodigoP1->Name(), QStringLiteral("EditCodigoCliente"));
    EXPECT_EQ(form->EditCodigo->Name(), QStringLiteral("EditCodigoArticulo"));
    EXPECT_EQ(form->CampoClaveP1()->FieldName(), QStringLiteral("CodigoCliente"));
    EXPECT_FALSE(form->EditCodigoP1->isEnabled());
    form->AgregarClick(nullptr);
    EXPECT_TRUE(form->EditCodigoP1->isEnabled());
    EXPECT_TRUE(form->EditCodigo->isEnabled());
    // No counter numbers a pair.
    EXPECT_TRUE(form->CampoClaveP1()->IsNull());
}

TEST_F(ClaveDoble, LeavingAKeyPartChecksItAndThePairIsLookedUpOnTheSecond)
{
    form->AgregarClick(nullptr);
    const struct
    {
        bool primera;
        const char *texto, *resultado;
    } casos[] = {
        {true, "0", "¡ El valor debe estar entre 1 y 9999999999 !|abort"},
        {true, "abc", "¡ El valor debe estar entre 1 y 9999999999 !|abort"},
        {true, "10", ""},
        // The first part alone is no pair: nothing is looked up yet.
        {false, "BAJA", "No existe el Articulo|abort"},
        {false, "A'1", "¡ Ya existe el registro !|"},
        {false, "A'2", ""},
    };
    for (const auto &c : casos) {
        TDBEdit *edit = c.primera ? form->EditCodigoP1 : form->EditCodigo;
        EXPECT_EQ(Salir(edit, c.texto), QString::fromUtf8(c.resultado)) << c.texto;
        EXPECT_EQ(form->Table1->State(), TDataSetState::dsInsert) << c.texto;
    }
    // The master's check ran on each part that passed the range.
    EXPECT_EQ(form->Comprobados.count(form->EditCodigoP1), 1);
    EXPECT_EQ(form->Comprobados.count(form->EditCodigo), 3);
    // An emptied part cancels the new record silently.
    EXPECT_EQ(Salir(form->EditCodigo, ""), QStringLiteral("abort"));
    EXPECT_EQ(form->Table1->State(), TDataSetState::dsBrowse);
}

TEST_F(ClaveDoble, AceptarStartsTheNextRecordWithTheFirstPartKept)
{
    form->AgregarClick(nullptr);
    form->CampoClaveP1()->SetAsInteger(10);
    form->CampoClave()->SetAsString(QStringLiteral("B"));
    form->pbConformeClick(nullptr);
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM PAREJAP WHERE CodigoCliente = 10")).toInt(), 2);
    EXPECT_EQ(form->Table1->State(), TDataSetState::dsInsert);
    EXPECT_EQ(form->CampoClaveP1()->AsString(), QStringLiteral("10"));
    EXPECT_TRUE(form->CampoClave()->AsString().isEmpty());
    EXPECT_EQ(form->CampoClaveP1Ant, QStringLiteral("10"));

    // A taken pair is refused as taken and the typed record is kept.
    form->CampoClave()->SetAsString(QStringLiteral("A'1"));
    mensajes.Mostrados.clear();
    form->pbConformeClick(nullptr);
    EXPECT_EQ(mensajes.Textos().join(u'|'), QStringLiteral("¡ Este registro ya existe !"));
    EXPECT_EQ(form->Table1->State(), TDataSetState::dsInsert);
    EXPECT_EQ(form->CampoClave()->AsString(), QStringLiteral("A'1"));
}

TEST_F(ClaveDoble, ADeclaredFormatStaysWhenTheTableIsReadAgain)
{
    const auto formato = [this] { return form->Table1->FieldByName(QStringLiteral("Precio"))->DisplayFormat(); };
    ASSERT_EQ(formato(), QStringLiteral("#,##0.00"));
    // A refresh closes and opens the table, whose fields are made anew.
    TModuloDatos::RefrescarTabla(form->Table1);
    EXPECT_EQ(formato(), QStringLiteral("#,##0.00"));
    form->Table1->Close();
    form->Table1->Open();
    EXPECT_EQ(formato(), QStringLiteral("#,##0.00"));
}
