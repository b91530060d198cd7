// The control ranges master and the non-conformity reports on the program's
// main window, opened by their names: a new range's defaults and its lines,
// a range deleted with its lines and history or not at all (also by the
// multiple delete, one range at a time), duplicated without its history; a
// new report's defaults and number, its document checks, and the resolved
// reports kept from editing, deleting and resolving without the right.
#include <support/Programas.h>
#include <support/datos/SentenciaArchivo.h>
#include <support/ventanas/NegocioFixture.h>

#include <quality/GanchosInspeccion.h>
#include <quality/MDCalidad.h>
#include <quality/ParametrosListadosCalidad.h>
#include <quality/formularios/Calicinc.h>
#include <quality/formularios/Caligama.h>
#include <quality/formularios/Caliinsp.h>
#include <quality/formularios/Calilcer.h>
#include <quality/formularios/Calilgam.h>
#include <quality/formularios/Calilins.h>
#include <quality/formularios/Calincon.h>
#include <quality/formularios/RegistroCalidad.h>

#include <genew/core/ConexionInicial.h>
#include <genew/core/Transacciones.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/forms/Lanzador.h>
#include <genew/listados/CajaFormatoImpreso.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/data/Field.h>
#include <platform/os/Clock.h>
#include <platform/report/PrintSystem.h>
#include <platform/ui/Application.h>
#include <platform/ui/StdCtrls.h>
#include <warehouse/RegistroAlmacen.h>

#include <QFile>
#include <QSignalBlocker>

using namespace qvn;
using namespace qvn::test;

namespace {

// Drives the quality forms as a user would, but by calling their button handlers, and then checks
// the tables with SQL. AntesDeArrancar registers the modules, SetUp starts the program with a
// stopped clock, and AbrirForm opens a form by its name. Answers to dialogs are queued in
// mensajes.Respuestas before the handler runs, and what was shown is read afterwards from
// mensajes.Mostrados. The derived fixtures open the form they need and add the rows or hooks it
// works with. Rows stored by SQL while a form is open need a refresh before its table can find
// them.
class FormsCalidad : public NegocioFixture
{
protected:
    void AntesDeArrancar() override
    {
        // AbrirForm looks the class up by name, so the forms have to be registered before any test
        // opens one.
        RegistrarModulosAlmacen();
        RegistrarCalidad();
    }
    void SetUp() override
    {
        // The clock stops before the program starts, so start-up and the defaults of new records
        // see the same date.
        Clock::Set(QDateTime(QDate(2026, 3, 15), QTime(10, 0)));
        // A failed ASSERT in the base SetUp only leaves that function; this wrapper makes the
        // failure end this one too. The fixtures below do the same.
        ASSERT_NO_FATAL_FAILURE(NegocioFixture::SetUp());
        ASSERT_TRUE(
            ExistenciaTablasOK({QStringLiteral("GCNTROL"), QStringLiteral("LGCNTROL"), QStringLiteral("HGCNTROL"),
                                QStringLiteral("NOCONFM"), QStringLiteral("INSPECC"), QStringLiteral("ARTICULO"),
                                QStringLiteral("CLIENTE"), QStringLiteral("PROVEEDR"), QStringLiteral("GRANALIS"),
                                QStringLiteral("IMPRESO")}));
    }
    void TearDown() override
    {
        // The reverse of SetUp: the program ends while the clock is still stopped.
        NegocioFixture::TearDown();
        Clock::Reset();
    }
    // Opens a registered form and returns it as T, or null if none was opened or it is of another
    // class, so callers assert on the result. Messages shown while opening are dropped, and each
    // test starts with an empty list. Queued answers are not touched.
    template <class T> T *AbrirForm(const QString &NombreForm)
    {
        TForm *abierto = nullptr;
        LlamarPrograma(ClaseFormRegistrada(NombreForm), abierto, NombreForm, QStringLiteral("Create"));
        mensajes.Mostrados.clear();
        return dynamic_cast<T *>(abierto);
    }
    // Reads one value as text, whatever the statement asks for; several tests use it for a column
    // and not for a count. A null reads as an empty text.
    QString Cuenta(const QString &Sentencia, const QVariantList &Valores = {})
    {
        return EscalarEmpresa(Sentencia, Valores).toString();
    }
    // Header, lines and history of a range, as counts "1/3/2".
    QString Gama(const QString &Codigo)
    {
        // The table names are joined into the statement from this fixed list, and the code is
        // bound.
        QStringList cuentas;
        for (const char *tabla : {"GCNTROL", "LGCNTROL", "HGCNTROL"})
            cuentas << Cuenta(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(tabla) +
                                  QStringLiteral(" WHERE Codigo = ?"),
                              {Codigo});
        return cuentas.join(u'/');
    }
    // Stores a range by SQL, with lines and history numbered from 1, past the form and its checks.
    // The range tests call it before opening the form, so the rows are there when its tables open.
    // PiezasContables is 'SI', which an inspection test later expects to see in its report.
    void GamaGuardada(const QString &Codigo, int Lineas, int Historico)
    {
        Empresa(QStringLiteral("INSERT INTO GCNTROL (Codigo, Descripcion, Modalidad, PiezasContables) VALUES (?, "
                               "'Gama', 'Normal', 'SI')"),
                {Codigo});
        for (int i = 1; i <= Lineas; ++i)
            Empresa(QStringLiteral("INSERT INTO LGCNTROL (Codigo, Linea, Descripcion) VALUES (?, ?, 'Diámetro')"),
                    {Codigo, i});
        for (int i = 1; i <= Historico; ++i)
            Empresa(QStringLiteral("INSERT INTO HGCNTROL (Codigo, Linea, Nivel) VALUES (?, ?, 'A')"), {Codigo, i});
    }
};

TEST_F(FormsCalidad, UnaGamaNuevaYSusLineas)
{
    auto *form = AbrirForm<TfCALIGAMA>(QStringLiteral("fCALIGAMA"));
    ASSERT_TRUE(form);
    EXPECT_EQ(form->Caption(), u"Maestro de Gamas de Control");
    // From here to pbConformeClick the new range exists only in the edit buffer, so the defaults
    // are read before anything is stored.
    form->AgregarClick(nullptr);
    form->Table1->FieldByName(QStringLiteral("Codigo"))->SetAsString(QStringLiteral("GC-01"));
    EXPECT_EQ(form->Table1->FieldByName(QStringLiteral("PiezasContables"))->AsString(), u"SI");
    EXPECT_EQ(form->Table1->FieldByName(QStringLiteral("Modalidad"))->AsString(), u"Normal");
    // The value is changed from its default, so that the line below can show where it takes its
    // own from.
    form->Table1->FieldByName(QStringLiteral("Modalidad"))->SetAsString(QStringLiteral("Auto"));
    form->pbConformeClick(nullptr);
    // A rejected save would leave the table in insert state; the messages then say why.
    ASSERT_EQ(form->Table1->State(), TDataSetState::dsBrowse) << mensajes.Textos().join(u'|').toStdString();
    form->Table2->Append();
    // A new line takes "Auto" from the stored header, not the "Normal" a new range starts with.
    EXPECT_EQ(form->Table2->FieldByName(QStringLiteral("Modalidad"))->AsString(), u"Auto");
    EXPECT_EQ(form->Table2->FieldByName(QStringLiteral("Especificacion"))->AsString(), QString());
    form->Table2->FieldByName(QStringLiteral("Descripcion"))->SetAsString(QStringLiteral("Diámetro"));
    form->Table2->Post();
    // The test never set the code or the number of the line. Finding it under GC-01 and 1 shows
    // that the form filled in both.
    EXPECT_EQ(Cuenta(QStringLiteral("SELECT Modalidad FROM LGCNTROL WHERE Codigo = 'GC-01' AND Linea = 1")), u"Auto");
}

TEST_F(FormsCalidad, EditorDeEspecificacionDeUnaLinea)
{
    GamaGuardada(QStringLiteral("G1"), 1, 0);
    // Without a condition this changes every line, and G1 has the only one.
    Empresa(QStringLiteral("UPDATE LGCNTROL SET Especificacion = '0,5...1,5'"));
    auto *form = AbrirForm<TfCALIGAMA>(QStringLiteral("fCALIGAMA"));
    ASSERT_TRUE(form && !form->Table2->IsEmpty());
    // The edit button acts on the selected column, so it has to be chosen before the handler is
    // called.
    form->DBGridDetalle->SetSelectedIndex(3); // "Especificación"
    // The answers are used in order: "2" for the lower end and an empty text for the upper.
    mensajes.Respuestas = {QStringLiteral("2"), QString()};
    form->DBGrid1EditButtonClick(nullptr);
    const QList<MensajesGuionados::TMostrado> &vistos = mensajes.Mostrados;
    // Checked with ASSERT because both questions are indexed below.
    ASSERT_EQ(vistos.size(), 2);
    EXPECT_EQ(vistos[0].Texto, u"Introduzca el valor Desde para Especificacion:");
    // Each question opens with its half of the stored "0,5...1,5", so a user can confirm one end
    // and change the other.
    EXPECT_EQ(vistos[0].Entrada, u"0,5");
    EXPECT_EQ(vistos[1].Entrada, u"1,5");
    // The emptied upper end leaves the dots in place, and the result goes into the edit buffer of
    // the line.
    EXPECT_EQ(form->Table2->FieldByName(QStringLiteral("Especificacion"))->AsString(), u"2...");
}

TEST_F(FormsCalidad, LaGamaSeEliminaConSusLineasEHistoricoONada)
{
    GamaGuardada(QStringLiteral("G1"), 3, 2);
    GamaGuardada(QStringLiteral("G2"), 1, 1);
    auto *form = AbrirForm<TfCALIGAMA>(QStringLiteral("fCALIGAMA"));
    ASSERT_TRUE(form && form->Table1->FindKey({QStringLiteral("G1")}));
    // Another transaction open: nothing at all, not even the question.
    ASSERT_TRUE(IniciarTransaccion());
    form->EliminarGamaClick(nullptr);
    ASSERT_TRUE(FinalizarTransaccion());
    // AbrirForm emptied the list, so anything in it would come from this click.
    EXPECT_TRUE(mensajes.Mostrados.isEmpty());
    EXPECT_EQ(Gama(QStringLiteral("G1")), u"1/3/2");
    // The history cannot go: the lines deleted with it come back.
    SentenciaArchivo("CREATE TRIGGER historico BEFORE DELETE ON HGCNTROL BEGIN SELECT RAISE(ABORT, "
                              "'fallo'); END");
    // This time the user is asked and agrees, so the delete really starts and fails halfway, at
    // the history.
    mensajes.Respuestas = {QStringLiteral("SI")};
    form->EliminarGamaClick(nullptr);
    // The three lines are back too. If each table were committed by itself, this would read
    // "1/0/2".
    EXPECT_EQ(Gama(QStringLiteral("G1")), u"1/3/2");
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")),
              (QStringList{QStringLiteral("¡ Se ha producido un error eliminando el registro !"),
                           QStringLiteral("¡ La transacción no ha sido completada ! Inténtelo de nuevo.")}));
    // The rollback closed the transaction, so the next attempt can open one.
    EXPECT_FALSE(TransaccionIniciada);
    SentenciaArchivo("DROP TRIGGER historico");
    // The range is looked up again, so the second attempt does not depend on where the failed one
    // left the table.
    ASSERT_TRUE(form->Table1->FindKey({QStringLiteral("G1")}));
    mensajes.Respuestas = {QStringLiteral("SI")};
    form->EliminarGamaClick(nullptr);
    EXPECT_EQ(Gama(QStringLiteral("G1")), u"0/0/0");
    // The second range has the same kinds of rows and shows that the deletes are limited to the
    // chosen code.
    EXPECT_EQ(Gama(QStringLiteral("G2")), u"1/1/1");
}

TEST_F(FormsCalidad, LaEliminacionMultipleNoDejaLineasAUnaGamaPosterior)
{
    GamaGuardada(QStringLiteral("G1"), 2, 1);
    GamaGuardada(QStringLiteral("G2"), 1, 1);
    auto *form = AbrirForm<TfCALIGAMA>(QStringLiteral("fCALIGAMA"));
    ASSERT_TRUE(form);
    // G2's history cannot go: G2 stays whole, G1 goes whole.
    SentenciaArchivo("CREATE TRIGGER historico BEFORE DELETE ON HGCNTROL WHEN OLD.Codigo = 'G2' BEGIN "
                              "SELECT RAISE(ABORT, 'fallo'); END");
    mensajes.Respuestas = {QStringLiteral("SI"), QStringLiteral("SI"), QStringLiteral("NO")};
    form->EliminacionMultipleGamasClick(nullptr);
    // G1 is gone although G2 failed in the same run, which shows that each range has its own
    // transaction. One transaction for both would have brought G1 back.
    EXPECT_EQ(Gama(QStringLiteral("G1")), u"0/0/0");
    EXPECT_EQ(Gama(QStringLiteral("G2")), u"1/1/1");
    EXPECT_FALSE(TransaccionIniciada);
    // A range made again under the deleted code starts without lines.
    Empresa(QStringLiteral("INSERT INTO GCNTROL (Codigo) VALUES ('G1')"));
    // Lines are tied to a range by its code alone, so any left behind would now show up under the
    // new G1.
    EXPECT_EQ(Gama(QStringLiteral("G1")), u"1/0/0");
}

TEST_F(FormsCalidad, LosCertificadosTomanLosDocumentosDelAlbaran)
{
    // The documents reach the form through these globals, which have to be filled before it opens.
    // "5/2" is there twice and out of order on purpose: the form shows "5/1" and "5/2", sorted and
    // without the duplicate.
    DocumentosCertificado = QStringLiteral("5/2\r\n5/1\r\n5/2");
    LotesCertificado = QStringLiteral("L-9");
    auto *certificados = AbrirForm<TfCALILCER>(QStringLiteral("fCALILCER"));
    // Cleared before the ASSERT, which may leave the test early; otherwise the values would still
    // be there when another test opens the form.
    DocumentosCertificado.clear();
    LotesCertificado.clear();
    ASSERT_TRUE(certificados);
    EXPECT_EQ(certificados->NumerosDocumento->Lines(), (QStringList{QStringLiteral("5/1"), QStringLiteral("5/2")}));
    EXPECT_EQ(certificados->NumerosLote->Text(), u"L-9");
    // The format field was never filled in, so listing stops with a notice and prints nothing.
    certificados->pbListarClick(nullptr);
    EXPECT_EQ(mensajes.Textos(), QStringList{QStringLiteral("¡Debe definir el Formato del Impreso")});
}

TEST_F(FormsCalidad, ImprimirUnaGamaAbreSuListado)
{
    GamaGuardada(QStringLiteral("G1"), 1, 0);
    auto *form = AbrirForm<TfCALIGAMA>(QStringLiteral("fCALIGAMA"));
    ASSERT_TRUE(form && form->Table1->FindKey({QStringLiteral("G1")}));
    form->pbImprimirClick(nullptr);
    // The print button opens the listing by itself and returns nothing, so the form is looked up
    // on the screen by name. The cast gives null if it is missing.
    auto *listado = dynamic_cast<TfCALILGAM *>(Screen().FindForm(QStringLiteral("fCALILGAM")));
    ASSERT_TRUE(listado);
    // The listing opens with the current range at both ends, so G1 alone would be printed.
    EXPECT_EQ(listado->DesdeGama->Text() + u'-' + listado->HastaGama->Text(), u"G1-G1");
    // The global that carried the range is empty again, so opening the listing later does not
    // repeat it.
    EXPECT_TRUE(GamaControlDesde.isEmpty());
}

TEST_F(FormsCalidad, DuplicarCopiaLasLineasNoElHistorico)
{
    GamaGuardada(QStringLiteral("G1"), 2, 2);
    auto *form = AbrirForm<TfCALIGAMA>(QStringLiteral("fCALIGAMA"));
    ASSERT_TRUE(form && form->Table1->FindKey({QStringLiteral("G1")}));
    // The answer is the code of the copy. Stored ranges keep their history, so G1 has "1/2/2" and
    // the copy "1/2/0".
    mensajes.Respuestas = {QStringLiteral("G9")};
    form->pbDuplicarClick(nullptr);
    EXPECT_EQ(Gama(QStringLiteral("G9")), u"1/2/0") << mensajes.Textos().join(u'|').toStdString();
}

// Opens the non-conformity form for each test and adds short access to the fields of its current
// record.
class FormsNoConformidad : public FormsCalidad
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(FormsCalidad::SetUp());
        form = AbrirForm<TfCALINCON>(QStringLiteral("fCALINCON"));
        ASSERT_TRUE(form);
    }
    // Reads the edit buffer while a record is being edited, so it can differ from what Cuenta
    // finds in the table.
    QString Campo(const char *Nombre) { return form->Table1->FieldByName(QString::fromLatin1(Nombre))->AsString(); }
    void Fijar(const char *Nombre, const QVariant &Valor)
    {
        form->Table1->FieldByName(QString::fromLatin1(Nombre))->SetValue(Valor);
    }
    // The fixture only borrows the form: it never deletes it and sets the pointer anew in SetUp.
    TfCALINCON *form = nullptr;
};

TEST_F(FormsNoConformidad, UnInformeNuevo)
{
    EXPECT_EQ(form->Caption(), u"Introducción de Informes de No Conformidad");
    form->AgregarClick(nullptr);
    // The number is a proposal made on an empty table. It is not reserved, as the next step shows.
    EXPECT_EQ(Campo("NumeroInforme"), u"1");
    EXPECT_EQ(form->Table1->FieldByName(QStringLiteral("Fecha"))->AsDateTime().date(), QDate(2026, 3, 15));
    EXPECT_EQ(Campo("Origen"), u"Interno");
    EXPECT_EQ(Campo("TipoNC"), u"Normal");
    EXPECT_EQ(Campo("Situacion"), u"No Resuelto");
    EXPECT_EQ(Campo("DestinoPiezas"), u"No Procede");
    // Another workstation stores number 1 meanwhile: this one is saved as 2, not cancelled.
    Empresa(QStringLiteral("INSERT INTO NOCONFM (NumeroInforme, Situacion) VALUES (1, 'No Resuelto')"));
    Fijar("Declarante", QStringLiteral("Inspector"));
    // A clash may come out as an exception. It is recorded without ending the test, so the state
    // and the messages below are reported as well.
    try {
        form->Table1->Post();
    } catch (const std::exception &e) {
        ADD_FAILURE() << e.what();
    }
    EXPECT_EQ(form->Table1->State(), TDataSetState::dsBrowse) << mensajes.Lineas().join(u'|').toStdString();
    // The record keeps what the user typed and only its number moves on from 1 to 2.
    EXPECT_EQ(Cuenta(QStringLiteral("SELECT Declarante FROM NOCONFM WHERE NumeroInforme = 2")), u"Inspector");
}

TEST_F(FormsNoConformidad, ElDocumentoDebeExistirSalvoUnaOrdenDeTrabajo)
{
    // One unsaved report serves all the cases; each one only replaces the document and validates
    // it again.
    form->AgregarClick(nullptr);
    struct Caso
    {
        const char *Documento;
        const char *Aviso; // none: accepted
    };
    // The prefix says where to look: "II" for an inspection report, "AL" for a delivery note line.
    // "OT:45" is accepted although no work order was stored here. The order matters, as II:3 comes
    // last and the quantity it proposes is checked after the loop.
    const Caso casos[] = {{"II:7", "¡No existe el Informe de Inspección!"},
                          {"OT:45", nullptr},
                          {"AL:9/1", "¡No existe la Linea de Albarán!"},
                          {"II:3", nullptr}};
    // Only report 3 exists, so II:7 is refused and II:3 is accepted.
    Empresa(QStringLiteral("INSERT INTO INSPECC (NumeroInforme, CantidadDefectuosas) VALUES (3, 6)"));
    for (const Caso &caso : casos) {
        // The notices of the previous case would otherwise be counted with this one.
        mensajes.Mostrados.clear();
        Fijar("NumeroDocumento", QString::fromLatin1(caso.Documento));
        // The check is called directly for one field, so the rest of the report can stay
        // incomplete.
        const bool ok = form->ValidacionDatosOK(QStringLiteral("NumeroDocumento"));
        EXPECT_EQ(ok, caso.Aviso == nullptr) << caso.Documento;
        EXPECT_EQ(mensajes.Textos(QStringLiteral("A")),
                  caso.Aviso ? QStringList{QString::fromUtf8(caso.Aviso)} : QStringList())
            << caso.Documento;
    }
    // The 6 is CantidadDefectuosas of report 3, put into the new report by the validation itself.
    EXPECT_EQ(Campo("Cantidad"), u"6") << "un informe de inspección propone sus piezas defectuosas";
}

TEST_F(FormsNoConformidad, UnInformeResueltoSinElDerecho)
{
    Empresa(QStringLiteral("INSERT INTO NOCONFM (NumeroInforme, Situacion, TipoNC) VALUES (14, 'Resuelto', "
                           "'Normal')"));
    // The row was stored past the open form, so its table has to be read again before FindKey can
    // see it.
    TModuloDatos::RefrescarTabla(form->Table1);
    ASSERT_TRUE(form->Table1->FindKey({14}));
    // The right is taken away by listing the process among those the user ADMIN may not run.
    // Without such an entry the refusals below would not be tested.
    ModuloDatos->GrabarConfiguracionUsuario(QStringLiteral("ADMIN"), QStringLiteral("ProcesosNoAutorizados"),
                                            QStringLiteral("Revocar Informes de No Conformidad Resueltos"));
    // Makes sure that the setting works before the form is blamed or credited for what follows.
    ASSERT_FALSE(TfCALINCON::PuedeRevocarResueltos());
    // The refusal comes when the edit starts, not when it is saved, so the user cannot type
    // changes that would be lost.
    EXPECT_THROW(form->Table1->Edit(), std::exception);
    EXPECT_EQ(form->Table1->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(mensajes.Textos(QStringLiteral("I")),
              QStringList{QStringLiteral("No es posible revocar un Informe de No Conformidad ya Resuelto")});
    mensajes.Mostrados.clear();
    // Resolving has its own path through a button and does not go by Edit, so it is tried
    // separately. The single row counted next shows that no follow-up was made.
    form->pbGenerarInforme(form->pbGenerar_Inutilidad);
    EXPECT_EQ(Cuenta(QStringLiteral("SELECT COUNT(*) FROM NOCONFM")), u"1");
}

TEST_F(FormsNoConformidad, ResolverDesdeElFormulario)
{
    Empresa(QStringLiteral("INSERT INTO NOCONFM (NumeroInforme, Situacion, TipoNC, MotivoNC) VALUES (14, 'No "
                           "Resuelto', 'Normal', 'Rebaba')"));
    TModuloDatos::RefrescarTabla(form->Table1);
    ASSERT_TRUE(form->Table1->FindKey({14}));
    // The button passed in decides the type of the follow-up; here it is the one for
    // "Recuperable".
    form->pbGenerarInforme(form->pbGenerar2_Recuperable);
    // The form moves on to the new report, 14 + 1, so the user goes on with the open one.
    EXPECT_EQ(Campo("NumeroInforme"), u"15");
    EXPECT_EQ(Campo("TipoNC"), u"Recuperable");
    // Report 14 is checked in the table, because the form no longer stands on it.
    EXPECT_EQ(Cuenta(QStringLiteral("SELECT Situacion FROM NOCONFM WHERE NumeroInforme = 14")), u"Resuelto");
}

// Prepares manufacturing order 12 with operation 3, for 100 pieces and range GC-01, and opens the
// inspection form. The order tables are made here with the columns these tests use.
class FormsInspeccion : public FormsCalidad
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(FormsCalidad::SetUp());
        ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("LINSPECC"), QStringLiteral("DEMERITO")}));
        Empresa(QStringLiteral("CREATE TABLE ORDEN (Numero INTEGER PRIMARY KEY, CodigoCliente INTEGER)"));
        Empresa(QStringLiteral("CREATE TABLE OORDEN (NumeroOrden INTEGER, NumeroSecuencia INTEGER, Cantidad REAL, "
                               "CodigoComponente TEXT, CodigoGama TEXT, PRIMARY KEY (NumeroOrden, NumeroSecuencia))"));
        Empresa(QStringLiteral("CREATE TABLE PARTE (Numero INTEGER PRIMARY KEY, NumeroOrden INTEGER, NumeroSecuencia "
                               "INTEGER, CantidadTerminada REAL, PiezasContables TEXT)"));
        Empresa(QStringLiteral("INSERT INTO ORDEN VALUES (12, 1)"));
        Empresa(QStringLiteral("INSERT INTO OORDEN VALUES (12, 3, 100, 'P-1', 'GC-01')"));
        // Stored before any report, because a new one takes its lines from the range: three for
        // GC-01.
        GamaGuardada(QStringLiteral("GC-01"), 3, 0);
        form = AbrirForm<TfCALIINSP>(QStringLiteral("fCALIINSP"));
        ASSERT_TRUE(form);
    }
    // Returns the field itself and not its text, unlike the function of the same name in the
    // non-conformity fixture, so tests can set it and read it as a number.
    TField *Campo(const char *Nombre) { return form->Table1->FieldByName(QString::fromLatin1(Nombre)); }
    // A new report of the range GC-01 by operator 1 for a document.
    void Nuevo(const QString &Documento)
    {
        // The record stays in insert state. The caller can still change it and stores it with
        // Grabar.
        form->AgregarClick(nullptr);
        Campo("NumeroDocumento")->SetAsString(Documento);
        Campo("CodigoGama")->SetAsString(QStringLiteral("GC-01"));
        Campo("CodigoOperario")->SetAsInteger(1);
    }
    // Saves and swallows the exception of a refused save. A caller therefore has to look at State
    // afterwards: browse means stored, edit or insert means refused.
    void Grabar(TDataSet *Tabla)
    {
        try {
            Tabla->Post();
        } catch (const std::exception &) {
        }
    }
    TfCALIINSP *form = nullptr;
};

TEST_F(FormsInspeccion, UnInformeNuevoTomaLasLineasDeSuGama)
{
    EXPECT_EQ(form->Caption(), u"Introducción de Inspecciones");
    Nuevo(QString());
    EXPECT_EQ(Campo("NumeroInforme")->AsInteger(), 1);
    EXPECT_EQ(Campo("Estado")->AsString(), u"Pendiente");
    EXPECT_EQ(Campo("GradoAvance")->AsString(), u"3");
    Grabar(form->Table1);
    ASSERT_EQ(form->Table1->State(), TDataSetState::dsBrowse) << mensajes.Textos().join(u'|').toStdString();
    // The three lines of GC-01 are in the report as soon as it is saved, each pending and with its
    // own number equal to the line of the range it came from.
    EXPECT_EQ(Cuenta(QStringLiteral("SELECT COUNT(*) FROM LINSPECC WHERE NumeroInforme = 1 AND Estado = 'Pendiente' "
                                    "AND Linea = LineaGamaControl")),
              u"3");
    EXPECT_EQ(Cuenta(QStringLiteral("SELECT NivelModificacion FROM INSPECC")), QString());
    // The test did not set this; it agrees with the 'SI' that GamaGuardada stored in the range.
    EXPECT_EQ(Cuenta(QStringLiteral("SELECT PiezasContables FROM INSPECC")), u"SI");
}

TEST_F(FormsInspeccion, ElDocumentoDebeExistirYProponeLaCantidadPendiente)
{
    Nuevo(QStringLiteral("OF:12/3"));
    // Of the two work reports on the operation, only the one marked 'SI' counts as done. 100
    // pieces less 30 leaves 70; counting both would leave 20.
    Empresa(QStringLiteral("INSERT INTO PARTE VALUES (1, 12, 3, 30, 'SI'), (2, 12, 3, 50, 'NO')"));
    // The handler that runs when the user leaves the field is called by hand, as there is no real
    // focus to move.
    form->EditNumeroDocumentoExit(nullptr);
    EXPECT_DOUBLE_EQ(Campo("Cantidad")->AsFloat(), 70);
    Empresa(QStringLiteral("UPDATE PARTE SET PiezasContables = 'SI'"));
    Campo("Cantidad")->SetAsFloat(5);
    // With all three reports counting, 30 + 50 + 20 makes 100 and nothing is pending. The 5 typed
    // before stays, where a plain difference would have put 0.
    Empresa(QStringLiteral("INSERT INTO PARTE VALUES (3, 12, 3, 20, 'SI')"));
    form->EditNumeroDocumentoExit(nullptr);
    EXPECT_DOUBLE_EQ(Campo("Cantidad")->AsFloat(), 5) << "todo terminado: la cantidad no cambia";
    struct Caso
    {
        const char *Documento, *Aviso;
    };
    // Order 13 is missing altogether, while 12 exists without sequence 4, and each has its own
    // notice. Unlike in the non-conformity form, a work order has to exist here. A document
    // without a prefix is a receipt, and a bare "5" is refused with the same notice as "5/2".
    const Caso casos[] = {{"OF:13/1", "¡No existe la Orden de Fabricación!"},
                          {"OF:12/4", "¡No existe la Secuencia de la Orden de Fabricación!"},
                          {"OT:45", "¡No existe la Orden de Trabajo!"},
                          {"PP:8/1", "¡No existe la Linea del Pedido de Compras!"},
                          {"5/2", "¡No existe la Linea del Registro de Entrada!"},
                          {"5", "¡No existe la Linea del Registro de Entrada!"}};
    for (const Caso &caso : casos) {
        mensajes.Mostrados.clear();
        Campo("NumeroDocumento")->SetAsString(QString::fromLatin1(caso.Documento));
        // Every case is refused, and the exact list compared below also shows that it gives a
        // single notice.
        EXPECT_FALSE(form->ValidacionDatosOK(QStringLiteral("NumeroDocumento"))) << caso.Documento;
        EXPECT_EQ(mensajes.Textos(QStringLiteral("A")), QStringList{QString::fromUtf8(caso.Aviso)}) << caso.Documento;
    }
}

TEST_F(FormsInspeccion, UnInformeGuardadoConservaSuDocumento)
{
    Nuevo(QStringLiteral("OF:12/3"));
    Grabar(form->Table1);
    ASSERT_EQ(form->Table1->State(), TDataSetState::dsBrowse) << mensajes.Textos().join(u'|').toStdString();
    // Going into edit is allowed; it is the change of document that stops the save.
    form->Table1->Edit();
    Campo("NumeroDocumento")->SetAsString(QString());
    mensajes.Mostrados.clear();
    Grabar(form->Table1);
    // The record stays in edit, so the user keeps the other changes and can put the document back.
    EXPECT_EQ(form->Table1->State(), TDataSetState::dsEdit);
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")),
              QStringList{QStringLiteral(
                  "¡El Número de Documento no se puede cambiar!. Debe eliminar el registro y crear uno nuevo.")});
    form->Table1->Cancel();
    // Read from the table after the cancel, to show that the refused save wrote nothing.
    EXPECT_EQ(Cuenta(QStringLiteral("SELECT NumeroDocumento FROM INSPECC")), u"OF:12/3");
}

TEST_F(FormsInspeccion, ElEstadoDeUnaLineaSeCompruebaEnCadaGrabacion)
{
    Nuevo(QString());
    Grabar(form->Table1);
    // The tolerance is set in the range after the report was stored, so the check has to look it
    // up there when a line is saved.
    Empresa(QStringLiteral("UPDATE LGCNTROL SET Especificacion = '5...10' WHERE Linea = 1"));
    ASSERT_TRUE(form->Table2->Locate(QStringLiteral("Linea"), 1));
    form->Table2->Edit();
    form->Table2->FieldByName(QStringLiteral("Estado"))->SetAsString(QStringLiteral("Aceptable"));
    mensajes.Mostrados.clear();
    Grabar(form->Table2);
    EXPECT_EQ(form->Table2->State(), TDataSetState::dsEdit) << "un estado fuera de la lista no se graba";
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")),
              QStringList{QStringLiteral("¡ El valor \"Aceptable\" de la columna \"Estado\" no es correcto !")});
    // The same edit goes on with a valid state, as the refusal left it open. 11 is outside
    // "5...10", so the second rule is now the one that speaks.
    form->Table2->FieldByName(QStringLiteral("Estado"))->SetAsString(QStringLiteral("Aceptado"));
    form->Table2->FieldByName(QStringLiteral("ValorMedio"))->SetAsString(QStringLiteral("11"));
    mensajes.Mostrados.clear();
    Grabar(form->Table2);
    EXPECT_EQ(form->Table2->State(), TDataSetState::dsBrowse) << "fuera de especificación avisa sin impedirlo";
    EXPECT_EQ(
        mensajes.Textos(QStringLiteral("A")),
        QStringList{QStringLiteral("¡El Valor Medio no cumple con el rango de valores de las especificaciones!")});
}

TEST_F(FormsInspeccion, ElListadoDeUnInformeDesdeSuEntrada)
{
    // The PDF is read with this external program, so its absence is reported here and not as a
    // missing text further down.
    ASSERT_TRUE(ProgramaInstalado(QStringLiteral("/usr/bin/pdftotext")));
    TRecordingPrintSystem impresoras;
    // Two reports for the same document, so that asking for number 2 alone is a real selection.
    Nuevo(QStringLiteral("OF:12/3"));
    Grabar(form->Table1);
    Nuevo(QStringLiteral("OF:12/3"));
    Grabar(form->Table1);
    // Stores a graphic format for the type "Inspeccion OF" with just the report number and the
    // document on it. It is the only one the test stores, which matters for the last step.
    Empresa(QStringLiteral("INSERT INTO IMPRESO (Codigo, Descripcion, TipoDocumento, Modo, Formato, Instrucciones) "
                           "VALUES ('IOF', 'Inspección', 'Inspeccion OF', 'Grafico', 'A4', ?)"),
            {QStringLiteral("[CABECERA]\r\nCamp=10;10;0;NumeroInforme\r\nCamp=10;20;80;NumeroDocumento")});
    // These globals are how the entry form hands over its selection, so they are set before the
    // listing opens.
    TipoInspeccion = QStringLiteral("OF");
    InformeInspeccionDesde = InformeInspeccionHasta = QStringLiteral("2");
    DocumentoInspeccionDesde.clear();
    DocumentoInspeccionHasta = DocumentoHastaTodos();
    auto *listado = AbrirForm<TfCALILINS>(QStringLiteral("fCALILINS"));
    ASSERT_TRUE(listado);
    // A report of a manufacturing order goes under "Otro", since its document is not a receipt.
    EXPECT_TRUE(listado->TipoOtro->Checked());
    EXPECT_EQ(listado->DesdeInforme->Text() + u'-' + listado->HastaInforme->Text(), u"2-2");
    EXPECT_TRUE(InformeInspeccionDesde.isEmpty()) << "los rangos se toman una vez";
    // The format was chosen from the type, without the user picking it.
    EXPECT_EQ(listado->EditFormatoImpreso->Elegido(), u"IOF");
    const QString pdf = folder.File(QStringLiteral("inspeccion.pdf"));
    // The "PDF:" prefix sends the output to a file in the test folder and not to a printer.
    listado->SetImpresoraIncondicional(QStringLiteral("PDF:") + pdf);
    // Without the preview the listing goes straight to the file, with no window to wait for.
    listado->VisualizacionPrevia->SetChecked(false);
    listado->pbListarClick(nullptr);
    EXPECT_EQ(mensajes.Textos(), QStringList());
    const QString texto = SalidaPrograma(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    EXPECT_TRUE(texto.contains(u"OF:12/3")) << texto.toStdString();
    // No format was stored for receipts. Changing the type drops the one chosen before, and
    // listing stops with a notice.
    listado->TipoClick(listado->TipoRecepcion);
    mensajes.Mostrados.clear();
    listado->pbListarClick(nullptr);
    EXPECT_EQ(mensajes.Textos(), QStringList{QStringLiteral("¡Debe definir el Formato del Impreso")});
}

TEST_F(FormsNoConformidad, LaConsultaConservaSuResultadoSiLaSeleccionNoVale)
{
    // Report 2 is stored first and has the earlier date. The query shows 1 on top, so it does not
    // simply follow the order of storage.
    Empresa(QStringLiteral("INSERT INTO NOCONFM (NumeroInforme, Fecha, TipoNC, Situacion, Cantidad) VALUES (2, "
                           "'2026-01-01 00:00:00.000', 'Normal', 'No Resuelto', 3), (1, '2026-01-02 00:00:00.000', "
                           "'Normal', 'No Resuelto', 4)"));
    auto *consulta = AbrirForm<TfCALICINC>(QStringLiteral("fCALICINC"));
    ASSERT_TRUE(consulta);
    EXPECT_EQ(consulta->Caption(), u"Consulta de Informes de No Conformidad");
    EXPECT_EQ(consulta->Filtro.rowCount(), 0) << "nada hasta aplicar";
    consulta->pbAplicarClick(nullptr);
    ASSERT_EQ(consulta->Filtro.rowCount(), 2);
    EXPECT_EQ(consulta->Filtro.FilaMostrada(0).value(QStringLiteral("NumeroInforme")).toInt(), 1);
    // Normal stays ticked and both reports are of that type, so the result keeps its two rows.
    for (TCheckBox *tipo : {consulta->Improcedente, consulta->Inutilidad, consulta->Recuperable, consulta->Retenida})
        tipo->setChecked(false);
    ASSERT_EQ(consulta->Filtro.rowCount(), 2);
    {
        // The signals are held back so that unticking the last type sets off no handler. The form
        // is then in the state that Aplicar has to refuse, with no type chosen.
        const QSignalBlocker bloqueo(consulta->Normal);
        consulta->Normal->setChecked(false);
    }
    mensajes.Mostrados.clear();
    consulta->pbAplicarClick(nullptr);
    EXPECT_EQ(mensajes.Textos(), QStringList{QStringLiteral("¡Debe escoger algun Tipo de No Conformidad!")});
    // The selection is checked before the old rows are dropped, so a mistake does not empty the
    // screen.
    EXPECT_EQ(consulta->Filtro.rowCount(), 2) << "el resultado anterior se conserva";
    consulta->Normal->setChecked(true);
    consulta->pbTotales->setChecked(true);
    // The total adds the quantities of the rows shown, 3 + 4, and is written with two decimals and
    // a space at the end.
    consulta->pbTotalesClick(nullptr);
    EXPECT_EQ(consulta->PanelTotal->Caption(), u"7,00 ");
}

// Replaces the three inspection hooks with functions that only write down their calls, so tests
// can check which ran, in what order and for which report. It also turns on the question about
// non-conformity reports and adds GC-02, a range with two lines.
class FormsPosteoInspeccion : public FormsInspeccion
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(FormsInspeccion::SetUp());
        // Copied before the first change, as the hooks are shared by the whole program.
        ganchos = GanchosInspeccion();
        GanchosInspeccion().ActualizaInspeccion = [this](int n) { llamadas << QStringLiteral("Actualiza %1").arg(n); };
        GanchosInspeccion().DesactualizaInspeccion = [this](int n, const QString &) {
            llamadas << QStringLiteral("Desactualiza %1").arg(n);
        };
        GanchosInspeccion().EliminaTraspasosMaterialInspeccionado = [this](int n, const QString &Articulo) {
            llamadas << QStringLiteral("Traspasos %1 %2").arg(n).arg(Articulo);
        };
        // GenerarInformesNC is what lets the form offer a non-conformity report; one test checks
        // when it asks.
        Empresa(QStringLiteral("INSERT INTO PARACALI (IdRegistro, GenerarInformesNC) VALUES (1, 'SI')"));
        ASSERT_TRUE(MDCalidad);
        // The module was opened before the row was stored, so its parameter table is read again.
        TModuloDatos::RefrescarTabla(MDCalidad->Parametros);
        GamaGuardada(QStringLiteral("GC-02"), 2, 0);
    }
    void TearDown() override
    {
        // The recording hooks hold a pointer to this test, so they are taken out before it ends. A
        // later call through them would reach a destroyed object.
        GanchosInspeccion() = ganchos;
        FormsInspeccion::TearDown();
    }
    // Report 1 of range GC-02 for a document, its two lines pending.
    void Informe(const QString &Documento)
    {
        Nuevo(Documento);
        // Nuevo chose GC-01. Changing it before the save means that the report takes the two lines
        // of GC-02 and not three.
        Campo("CodigoGama")->SetAsString(QStringLiteral("GC-02"));
        Grabar(form->Table1);
        ASSERT_EQ(form->Table1->State(), TDataSetState::dsBrowse) << mensajes.Textos().join(u'|').toStdString();
        // Saving may already have called a hook; each test looks only at what comes after.
        llamadas.clear();
    }
    // Changes one line as a user would, by editing and saving it, which is what sets off the
    // posting. ASSERT in a helper ends only the helper, so the test goes on after a failure.
    void Linea(int Numero, const char *Estado)
    {
        ASSERT_TRUE(form->Table2->Locate(QStringLiteral("Linea"), Numero));
        form->Table2->Edit();
        form->Table2->FieldByName(QStringLiteral("Estado"))->SetAsString(QString::fromLatin1(Estado));
        Grabar(form->Table2);
        ASSERT_EQ(form->Table2->State(), TDataSetState::dsBrowse) << mensajes.Textos().join(u'|').toStdString();
    }
    // Read from the table and always for report 1, the number each test here gives to its report.
    QString Estado() { return Cuenta(QStringLiteral("SELECT Estado FROM INSPECC WHERE NumeroInforme = 1")); }
    TGanchosInspeccion ganchos;
    QStringList llamadas;
};

TEST_F(FormsPosteoInspeccion, UnInformeSePostaAlCompletarse)
{
    Informe(QStringLiteral("OF:12/3"));
    Linea(1, "Aceptado");
    EXPECT_TRUE(llamadas.isEmpty());
    // One accepted line of two is not enough: the report waits for the other.
    EXPECT_EQ(Estado(), u"Pendiente");
    Linea(2, "Aceptado");
    EXPECT_EQ(llamadas, QStringList{QStringLiteral("Actualiza 1")});
    EXPECT_EQ(Estado(), u"Terminado");
    // Pending again: unposted first, not posted after.
    llamadas.clear();
    Linea(2, "Pendiente");
    // The list is compared whole, so it also shows that saving the line did not post the report
    // again.
    EXPECT_EQ(llamadas, QStringList{QStringLiteral("Desactualiza 1")});
    EXPECT_EQ(Estado(), u"Pendiente");
}

TEST_F(FormsPosteoInspeccion, LaPrimeraLineaDecisivaManda)
{
    struct Caso
    {
        const char *Primera, *Segunda;
        bool Posteado, Pregunta;
        const char *Estado;
    };
    const Caso casos[] = {{"No Aceptado", "Pendiente", true, true, "Pendiente"},
                          {"Pendiente", "No Aceptado", false, false, "Pendiente"},
                          {"Aceptado", "Retenido", true, false, "Retenido"}};
    for (const Caso &caso : casos) {
        // With both tables empty the next report is number 1 again, which is what Estado and the
        // expected calls name.
        Empresa(QStringLiteral("DELETE FROM INSPECC"));
        Empresa(QStringLiteral("DELETE FROM LINSPECC"));
        // The rows were deleted past the form, so its table is read again before the next report
        // is added.
        TModuloDatos::RefrescarTabla(form->Table1);
        Informe(QStringLiteral("OF:12/3"));
        mensajes.Mostrados.clear();
        // The first line is stored last, so that it decides once both are set.
        Linea(2, caso.Segunda);
        llamadas.clear();
        Linea(1, caso.Primera);
        EXPECT_EQ(llamadas.contains(QStringLiteral("Actualiza 1")), caso.Posteado) << caso.Primera << caso.Segunda;
        // The question is looked for among all messages of the case, and no answer is queued for
        // it.
        EXPECT_EQ(mensajes.Textos(QStringLiteral("C"))
                      .contains(QStringLiteral("¿Desea generar un Informe de No Conformidad de la inspección?")),
                  caso.Pregunta)
            << caso.Primera << caso.Segunda;
        EXPECT_EQ(Estado(), QString::fromLatin1(caso.Estado)) << caso.Primera << caso.Segunda;
    }
}

TEST_F(FormsPosteoInspeccion, UnaRecepcionTerminadaQueVuelveAPendientePierdeSusTraspasos)
{
    Empresa(QStringLiteral("CREATE TABLE ENTRADA (NumeroRegistro INTEGER PRIMARY KEY, CodigoProveedor INTEGER)"));
    Empresa(QStringLiteral("CREATE TABLE LENTRADA (NumeroRegistro INTEGER, Linea INTEGER, Cantidad REAL, "
                           "CodigoArticulo TEXT, PRIMARY KEY (NumeroRegistro, Linea))"));
    Empresa(QStringLiteral("INSERT INTO ENTRADA VALUES (5, 1)"));
    Empresa(QStringLiteral("INSERT INTO LENTRADA VALUES (5, 1, 50, 'A-001')"));
    Nuevo(QStringLiteral("5/1"));
    // For a receipt, leaving the field brings both the article and the quantity of the line. The
    // article is what the transfer hook gets at the end.
    form->EditNumeroDocumentoExit(nullptr);
    EXPECT_EQ(Campo("CodigoArticulo")->AsString(), u"A-001");
    EXPECT_DOUBLE_EQ(Campo("Cantidad")->AsFloat(), 50);
    Campo("CodigoGama")->SetAsString(QStringLiteral("GC-02"));
    Grabar(form->Table1);
    ASSERT_EQ(form->Table1->State(), TDataSetState::dsBrowse) << mensajes.Textos().join(u'|').toStdString();
    Linea(1, "Aceptado");
    Linea(2, "Aceptado");
    llamadas.clear();
    // Reopening a finished receipt undoes the posting first and removes the transfers of its
    // material next. The manufacturing order in the test above has only the first call.
    Linea(1, "Pendiente");
    EXPECT_EQ(llamadas, (QStringList{QStringLiteral("Desactualiza 1"), QStringLiteral("Traspasos 1 A-001")}));
}

TEST_F(FormsPosteoInspeccion, DuplicarDuranteUnaEdicionSoloAvisa)
{
    Informe(QStringLiteral("OF:12/3"));
    ASSERT_TRUE(form->Table2->Locate(QStringLiteral("Linea"), 1));
    // The edit is open on a line, not on the report, and still keeps it from being duplicated.
    form->Table2->Edit();
    mensajes.Mostrados.clear();
    form->pbDuplicarClick(nullptr);
    EXPECT_EQ(mensajes.Textos(), QStringList{QStringLiteral("¡Debe finalizar la edición previamente!")});
    form->Table2->Cancel();
    // Counted after the cancel, which shows that the click neither copied the report nor queued
    // the copy for later.
    EXPECT_EQ(Cuenta(QStringLiteral("SELECT COUNT(*) FROM INSPECC")), u"1");
}

TEST_F(FormsPosteoInspeccion, EliminarUnInformeSeLlevaTodoONada)
{
    Informe(QStringLiteral("OF:12/3"));
    // Only the first belongs to inspection report 1. The one for II:9 has to survive and explains
    // the last figure expected, "0/0/1".
    Empresa(QStringLiteral("INSERT INTO NOCONFM (NumeroInforme, NumeroDocumento) VALUES (1, 'II:1'), (2, 'II:9')"));
    // Gives the rows of reports, lines and non-conformities as one text, so a partial delete shows
    // at once.
    const auto filas = [this] {
        return Cuenta(QStringLiteral("SELECT COUNT(*) FROM INSPECC")) + u'/' +
               Cuenta(QStringLiteral("SELECT COUNT(*) FROM LINSPECC")) + u'/' +
               Cuenta(QStringLiteral("SELECT COUNT(*) FROM NOCONFM"));
    };
    // Inside another unit of work nothing goes, and the user is told.
    ASSERT_TRUE(IniciarTransaccion());
    mensajes.Mostrados.clear();
    form->EliminarInformeClick(nullptr);
    ASSERT_TRUE(FinalizarTransaccion());
    EXPECT_EQ(filas(), u"1/2/2");
    // No question was asked: the open transaction is noticed before the user is made to confirm.
    EXPECT_EQ(mensajes.Textos(QStringLiteral("C")), QStringList());
    // Its non-conformity reports cannot go: neither do its lines nor the report.
    SentenciaArchivo("CREATE TRIGGER nc BEFORE DELETE ON NOCONFM BEGIN SELECT RAISE(ABORT, 'fallo'); END");
    mensajes.Mostrados.clear();
    mensajes.Respuestas = {QStringLiteral("SI")};
    form->EliminarInformeClick(nullptr);
    // A failure in the last table brings back what the same transaction had removed from the
    // others.
    EXPECT_EQ(filas(), u"1/2/2");
    EXPECT_TRUE(mensajes.Textos(QStringLiteral("A"))
                    .contains(QStringLiteral("¡ La transacción no ha sido completada ! Inténtelo de nuevo.")));
    EXPECT_FALSE(TransaccionIniciada);
    SentenciaArchivo("DROP TRIGGER nc");
    // Looked up again, because the failed delete may have left the table on another row or on
    // none.
    ASSERT_TRUE(form->Table1->FindKey({1}));
    mensajes.Respuestas = {QStringLiteral("SI")};
    form->EliminarInformeClick(nullptr);
    EXPECT_EQ(filas(), u"0/0/1") << mensajes.Textos().join(u'|').toStdString();
}

} // namespace
