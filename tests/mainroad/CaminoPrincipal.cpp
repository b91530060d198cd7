/*
 * Runs the whole program through numbered steps that share one TCamino. Step functions enter the
 * Pasos() map through static TRegistroPaso objects before the tests start, and the test at the end
 * takes them out in key order. Arrancar must come first: it sets principal_, which the menu
 * lookups search, and baseEmpresa_, from which the company file's path is built. While a step
 * clicks and types, each modal form lands in Contestar, which draws on respuestas_ and
 * contestarForm_ and logs to mostrados_, so a step queues its answers before the action that needs
 * them and collects the log afterwards.
 */
#include "CaminoPrincipal.h"

#include <app/Arranque.h>

#include <support/ventanas/TecladoRejilla.h>

#include <genew/core/ServicioSQL.h>
#include <genew/data/Encriptacion.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/db/QVNConexiones.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/dialogs/Genemens.h>
#include <genew/menu/Pedimenu.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/base/ApplicationRegistry.h>
#include <platform/data/Field.h>
#include <platform/ui/Application.h>
#include <platform/ui/DBGrids.h>
#include <platform/ui/Menus.h>
#include <platform/ui/ModalScript.h>
#include <sales/Factfac3.h>
#include <sales/MDFacturacion.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QTest>
#include <map>
#include <sqlite3.h>
#include <utility>

namespace qvn::test {

namespace {

struct TPaso
{
    const char *Nombre;
    TPasoCamino Ejecutar;
};

// By number; a number taken twice is refused when the road runs.
std::multimap<int, TPaso> &Pasos()
{
    // Built on first call, because the registrars in other source files run during static
    // initialisation, whose order across files is not fixed. A plain global might not exist yet
    // when the first of them inserts.
    static std::multimap<int, TPaso> pasos;
    return pasos;
}

QString TextoCaption(const QString &Caption)
{
    return QString(Caption).remove(QLatin1Char('&'));
}

// Compares captions exactly, '&' included. Levels between two captions of Ruta may be left out,
// since an ancestor that doesn't match is just passed over. Ruta must hold at least one caption.
bool CoincideRuta(TMenuItem *Item, const QStringList &Ruta)
{
    if (Item->Caption() != Ruta.last())
        return false;
    // Index of the next ancestor caption to find, counted down from the innermost. With three
    // captions it starts at 1 and reaches -1 once both ancestors are met; with one caption it is
    // -1 at once, so the item matches at any depth.
    qsizetype pendiente = Ruta.size() - 2;
    for (TMenuItem *padre = Item->Parent(); padre && pendiente >= 0; padre = padre->Parent())
        if (padre->Caption() == Ruta.at(pendiente))
            --pendiente;
    return pendiente < 0;
}

} // namespace

TRegistroPaso::TRegistroPaso(int Orden, const char *Nombre, TPasoCamino Paso)
{
    Pasos().emplace(Orden, TPaso{Nombre, Paso});
}

const QString &TCamino::Usuario()
{
    static const QString usuario = QStringLiteral("ADMIN");
    return usuario;
}

const QString &TCamino::Clave()
{
    static const QString clave = QStringLiteral("camino-principal");
    return clave;
}

TCamino::TCamino() : anterior_(QDir::currentPath())
{
    QDir::setCurrent(carpeta_.Path());
}

// Also serves a road that stopped halfway, when principal_ is still set. The working folder is
// restored here because carpeta_ is destroyed after this body, and the process should no longer
// stand in it by then.
TCamino::~TCamino()
{
    if (principal_)
        app::Terminar();
    Application().ResetTerminated();
    QCoreApplication::removePostedEvents(qApp);
    QDir::setCurrent(anterior_);
}

void TCamino::Contestar(TForm &Form)
{
    // The next box gets an answer too, however many a step shows.
    guion_->Answer([this](TForm &f) { Contestar(f); });
    auto *caja = dynamic_cast<TfGENEMENS *>(&Form);
    if (!caja) {
        mostrados_ << Form.Name() + QStringLiteral(": ") + Form.Caption();
        // The slot is emptied before the action runs, so an action serves one form and may itself
        // register the action for the next.
        if (contestarForm_)
            std::exchange(contestarForm_, {})(Form);
        else
            Form.Close();
        return;
    }
    mostrados_ << MensajeTipo + QStringLiteral(": ") + MensajeTexto;
    // Other kinds of box are accepted without using up a scripted answer.
    if (MensajeTipo != u"C") {
        caja->pbAceptar->Click();
        return;
    }
    // Any answer other than "SI" clicks the no button, so a misspelt one counts as "NO".
    const QString respuesta = respuestas_.isEmpty() ? QStringLiteral("NO") : respuestas_.takeFirst();
    (respuesta == u"SI" ? caja->pbSI : caja->pbNO)->Click();
}

TfPEDIMENU *TCamino::Arrancar()
{
    // These are globals, so values from an earlier start in the same process would otherwise carry
    // over.
    ParametrosAplicacion = TParametrosAplicacion();
    SesionAplicacion = TSesionAplicacion();
    guion_ = std::make_unique<TModalScript>();
    // Armed before the start, since boxes can already appear while the program comes up.
    guion_->Answer([this](TForm &f) { Contestar(f); });
    int codigo = 0;
    app::ResumenArranque resumen;
    principal_ = app::Arrancar({QStringLiteral("U=") + Usuario(), QStringLiteral("P=") + EncriptarTextoQVN(Clave())},
                               codigo, &resumen);
    // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
    // returns a value. The caller checks for null.
    EXPECT_NE(principal_, nullptr) << "exit " << codigo << ": " << mostrados_.join(u'\n').toStdString();
    EXPECT_EQ(resumen.CodigoEmpresa, 1);
    baseEmpresa_ = resumen.BaseDatosEmpresa;
    return principal_;
}

void TCamino::Cerrar()
{
    ASSERT_NE(principal_, nullptr);
    ItemMenu({QStringLiteral("&Salir")})->Click();
    EXPECT_TRUE(Application().Terminated());
    app::Terminar();
    principal_ = nullptr;
    // Clears the terminated flag and the events still queued for the application object, so that a
    // later start in this process doesn't end at once.
    Application().ResetTerminated();
    QCoreApplication::removePostedEvents(qApp);
    guion_.reset();
}

// With no main window the loop doesn't run, and the result is a recorded failure and null. If two
// items match, the failure is recorded and the later one is returned.
TMenuItem *TCamino::ItemMenu(const QStringList &Ruta) const
{
    TMenuItem *encontrado = nullptr;
    for (int i = 0; principal_ && i < principal_->ComponentCount(); ++i)
        if (auto *item = dynamic_cast<TMenuItem *>(principal_->Components(i)); item && CoincideRuta(item, Ruta)) {
            EXPECT_EQ(encontrado, nullptr) << "two menu items " << Ruta.join(u'/').toStdString();
            encontrado = item;
        }
    EXPECT_NE(encontrado, nullptr) << "no menu item " << Ruta.join(u'/').toStdString();
    return encontrado;
}

TForm *TCamino::AbrirForm(const QStringList &Ruta, bool (*EsDeLaClase)(TComponent *))
{
    TMenuItem *item = ItemMenu(Ruta);
    if (!item)
        return nullptr;
    item->Click();
    Application().ProcessMessages();
    TComponent &registro = TApplicationRegistry::Instance();
    // Searched from the end, so that of several forms of the class the last one registered is
    // returned.
    for (int i = registro.ComponentCount() - 1; i >= 0; --i)
        if (EsDeLaClase(registro.Components(i)))
            return dynamic_cast<TForm *>(registro.Components(i));
    ADD_FAILURE() << TextoCaption(Ruta.last()).toStdString()
                  << " opened no form: " << mostrados_.join(u'\n').toStdString();
    return nullptr;
}

void TCamino::Tecla(TForm *Form, Word Tecla, TShiftState Shift)
{
    Form->OnKeyDown()(Form, Tecla, Shift);
}

void TCamino::Escribir(QWidget *Control, const QString &Texto)
{
    ASSERT_NE(Control, nullptr);
    // The control takes the focus, as a click gives it, and the one left writes its value.
    Control->activateWindow();
    Control->setFocus();
    QCoreApplication::processEvents();
    // End, then Shift+Home, selects the whole line for Delete. An empty Texto therefore just
    // clears the control.
    QTest::keyClick(Control, Qt::Key_End);
    QTest::keyClick(Control, Qt::Key_Home, Qt::ShiftModifier);
    QTest::keyClick(Control, Qt::Key_Delete);
    // QTest types ASCII only; any other character comes as the keyboard sends it, a key event with its text.
    for (const QChar c : Texto) {
        // For example, 'n' (0x6E) goes through QTest, while 'ñ' (0xF1) takes the key events below.
        if (c.unicode() < 0x80) {
            QTest::keyClick(Control, char(c.unicode()));
            continue;
        }
        QKeyEvent pulsar(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QKeyEvent soltar(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(Control, &pulsar);
        QApplication::sendEvent(Control, &soltar);
    }
}

void TCamino::EscribirCelda(QAbstractItemView *Vista, const QString &Texto)
{
    EscribirCeldaRejilla(Vista, Texto);
}

// If no column has the field, the selection stays where it was and the last check fails. That
// fatal failure leaves only this function; the calling step runs on until it returns to the test.
void TCamino::IrAColumna(TDBGrid &Rejilla, const QString &Campo)
{
    for (int i = 0; i < Rejilla.Columns().Count(); ++i)
        if (Rejilla.Columns().Items(i)->FieldName() == Campo)
            Rejilla.SetSelectedIndex(i);
    ASSERT_NE(Rejilla.SelectedField(), nullptr);
    ASSERT_EQ(Rejilla.SelectedField()->FieldName(), Campo);
}

void TCamino::ContestarForm(std::function<void(TForm &)> Accion)
{
    contestarForm_ = std::move(Accion);
}

// Appended to the queue, so answers left over from earlier are used first.
void TCamino::Responder(const QStringList &Respuestas)
{
    respuestas_ << Respuestas;
}

// Hands over the log and empties it. Forms other than message boxes are in it too, as "Name:
// Caption".
QStringList TCamino::Mensajes()
{
    return std::exchange(mostrados_, {});
}

QString TCamino::ArchivoEmpresa() const
{
    return carpeta_.File(baseEmpresa_.toLower() + QStringLiteral(".db"));
}

int TCamino::FacturarAlbaran(int NumeroAlbaran, QString &Msg)
{
    // The reset comes first, as it would wipe the values set below; the function is then looked up
    // from the series just found.
    InicializaParametrosFacturacion();
    SerieFacturacion = MDFacturacion->SerieFacturacionAutomatica(NumeroAlbaran);
    FuncionSerieFacturacion = ModuloDatos->GetFuncionSerie(SerieFacturacion);
    ModalidadIVAFacturacion = MDFacturacion->CalculaModalidadIVASerie(NumeroAlbaran);
    TfFACTFAC3 facturacion;
    return facturacion.FacturacionAutomatica(NumeroAlbaran, Msg);
}

void TCamino::Sql(const QString &Sentencia, const QString &Conexion)
{
    // Failure is recognised by the result text beginning with "Error". It is recorded without
    // stopping the step.
    const QString resultado = EjecutarSentenciaSQL(Sentencia, Conexion.isEmpty() ? ConexionDatabase : Conexion);
    EXPECT_FALSE(resultado.startsWith(QStringLiteral("Error")))
        << Sentencia.toStdString() << ": " << resultado.toStdString();
}

void TCamino::OrganismoTributario(const QString &Organismo)
{
    // Replaces the whole column, which afterwards holds this single name=value pair, both halves
    // encrypted.
    Sql(QStringLiteral("UPDATE EMPRESA SET Configuracion = '") +
            EncriptarTextoQVN(QStringLiteral("OrganismoTributario")) + u'=' + EncriptarTextoQVN(Organismo) +
            QStringLiteral("' WHERE Codigo = 1"),
        ConexionDatabaseGeneral);
}

void TCamino::CopiarBase(const QString &Origen, const QString &Destino)
{
    sqlite3 *origen = nullptr, *destino = nullptr;
    const QByteArray o = Origen.toUtf8(), d = Destino.toUtf8();
    if (sqlite3_open_v2(o.constData(), &origen, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_open(d.constData(), &destino) == SQLITE_OK) {
        sqlite3_backup *copia = sqlite3_backup_init(destino, "main", origen, "main");
        EXPECT_NE(copia, nullptr) << sqlite3_errmsg(destino);
        if (copia) {
            // -1 copies all remaining pages in one call, so success is SQLITE_DONE. Backup errors
            // are kept on the destination handle, hence the message from destino.
            EXPECT_EQ(sqlite3_backup_step(copia, -1), SQLITE_DONE) << sqlite3_errmsg(destino);
            sqlite3_backup_finish(copia);
        }
    } else {
        ADD_FAILURE() << "cannot copy " << o.constData() << " to " << d.constData();
    }
    // SQLite can hand back a handle even when opening fails, so both are closed on every path;
    // closing a null one does nothing.
    sqlite3_close(origen);
    sqlite3_close(destino);
}

// A NULL column becomes empty text: 1, NULL, 'x' gives "1||x". A file or query that can't be
// opened or prepared records a failure and returns no rows.
QStringList TCamino::Filas(const QString &Consulta) const
{
    QStringList filas;
    sqlite3 *base = nullptr;
    const QByteArray archivo = ArchivoEmpresa().toUtf8();
    if (sqlite3_open_v2(archivo.constData(), &base, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << "cannot open " << archivo.constData() << ": " << sqlite3_errmsg(base);
        sqlite3_close(base);
        return filas;
    }
    sqlite3_stmt *sentencia = nullptr;
    const QByteArray texto = Consulta.toUtf8();
    if (sqlite3_prepare_v2(base, texto.constData(), -1, &sentencia, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << texto.constData() << ": " << sqlite3_errmsg(base);
    } else {
        while (sqlite3_step(sentencia) == SQLITE_ROW) {
            QStringList columnas;
            for (int i = 0; i < sqlite3_column_count(sentencia); ++i)
                columnas << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(sentencia, i)));
            filas << columnas.join(u'|');
        }
    }
    sqlite3_finalize(sentencia);
    sqlite3_close(base);
    return filas;
}

} // namespace qvn::test

using namespace qvn::test;

// The whole road in one test: each step builds on the rows the earlier left.
TEST(CaminoPrincipal, LosPasosEnOrden)
{
    ASSERT_FALSE(Pasos().empty());
    TCamino camino;
    ASSERT_NE(camino.Arrancar(), nullptr);
    int anterior = 0;
    for (const auto &[orden, paso] : Pasos()) {
        // The map is sorted, so equal numbers are neighbours and comparing with the previous one
        // is enough: in 1, 2, 2 the second 2 is refused, after the first has run. Starting from 0
        // means a first step numbered 0 is refused too.
        ASSERT_NE(orden, anterior) << "two steps numbered " << orden;
        anterior = orden;
        SCOPED_TRACE(testing::Message() << "step " << orden << " (" << paso.Nombre << ")");
        paso.Ejecutar(camino);
        // An ASSERT inside a step only returns from it, so the road has to be stopped here. EXPECT
        // failures let it go on.
        ASSERT_FALSE(testing::Test::HasFatalFailure()) << "the road stops at step " << orden;
        ASSERT_NE(camino.Principal(), nullptr) << "step " << orden << " left the program closed";
    }
}
