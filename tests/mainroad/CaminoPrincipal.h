// The main road's shared fixture: one fresh data folder for the whole road,
// the program started and closed as main() does it, the menu walked by its
// captions, message boxes answered from a script and recorded, the standard
// keys and typing delivered to the real controls, and what a step stored
// read back from the company file with SQLite itself, not through the
// program's own layer.
//
// A step is one file: PASO_CAMINO(N, Nombre) { ... } with the step's number
// on the road (1 masters, 2 customer, 3 article, 4 stock entry, 5 order,
// 6 delivery note, 7 invoice, 8 tax record, 9 invoice history, 10 Facturae,
// 11 the invoice on the invoice-record service, 12 the invoice in a Batuz
// return, 13 a purchase order, 14 its goods receipt, 15 its invoice, 16 the
// accounting transfer, 17 an assembled article's route, 20 an order imported
// from a customer's EDI mailbox, 21 a supplier offer made a purchase order,
// 22 a question to the assistant, 23 a quotation made an order, delivered and
// invoiced, 24 an invoice e-mailed). The steps run in their numbers' order in
// one test, on the rows the earlier steps left; a step that fails stops the
// road there. A step finds the program running with company 1 active and
// leaves it so.
#pragma once

#include <support/TempFolder.h>

#include <platform/ui/VirtualKeys.h>

#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

class QAbstractItemView;
class QWidget;

namespace qvn {
class TComponent;
class TDBGrid;
class TForm;
class TMenuItem;
class TModalScript;
class TfPEDIMENU;
} // namespace qvn

namespace qvn::test {

class TCamino
{
public:
    TCamino();
    ~TCamino();

    // The data folder, which is also the program's working folder.
    const TempFolder &Carpeta() const { return carpeta_; }
    static const QString &Usuario();
    static const QString &Clave();

    // Starts the program with U= and P= on the command line (the first start
    // creates the installation and takes them as the administrator's); the
    // main window with company 1 active, or a failure.
    TfPEDIMENU *Arrancar();
    // "Salir" from the menu, then the run's forms and databases go.
    void Cerrar();
    TfPEDIMENU *Principal() const { return principal_; }

    // The menu item reached through these captions ("&Parámetros", "&Globales"):
    // the last one, under the others in their order.
    TMenuItem *ItemMenu(const QStringList &Ruta) const;
    // Clicks the item and answers the form it opened (the newest one of T).
    template <class T> T *Abrir(const QStringList &Ruta)
    {
        return dynamic_cast<T *>(AbrirForm(Ruta, [](TComponent *c) { return dynamic_cast<T *>(c) != nullptr; }));
    }

    // A key through the form's key handler, as the keyboard delivers it.
    static void Tecla(TForm *Form, Word Tecla, TShiftState Shift = {});
    // Focuses an edit and types into it in place of what it held.
    static void Escribir(QWidget *Control, const QString &Texto);
    // Types into the grid's current cell and leaves it with Tab.
    static void EscribirCelda(QAbstractItemView *Vista, const QString &Texto);
    // The grid's current cell put in the column of the field, on the current row.
    static void IrAColumna(TDBGrid &Rejilla, const QString &Campo);

    // The answers to the next confirmations, in order ("SI" or "NO").
    void Responder(const QStringList &Respuestas);
    // The next modal form other than a message box is handed to Accion,
    // which fills and closes it (others are closed as they open).
    void ContestarForm(std::function<void(TForm &)> Accion);
    // Every message box shown since the last call ("C: ¿Desea…?"); a
    // confirmation nobody scripted was answered "NO".
    QStringList Mensajes();

    // The rows of a query on the company file, columns joined by '|'.
    QStringList Filas(const QString &Consulta) const;
    QString ArchivoEmpresa() const;
    // The note invoiced as the note form's invoicing button does it once
    // asked: the run's parameters reset, the note's automatic series with its
    // function and VAT mode set, the invoicing run made, asked for the note
    // and freed (for a run under a service whose replies a step checks).
    static int FacturarAlbaran(int NumeroAlbaran, QString &Msg);
    // A whole, consistent copy of one SQLite file over another (its
    // committed state, also while the program has the origin open).
    static void CopiarBase(const QString &Origen, const QString &Destino);
    // A statement on the company's database (or the connection named) that must not fail.
    static void Sql(const QString &Sentencia, const QString &Conexion = {});
    // Company 1's tax authority, written where the global parameters keep it.
    static void OrganismoTributario(const QString &Organismo);

private:
    TForm *AbrirForm(const QStringList &Ruta, bool (*EsDeLaClase)(TComponent *));
    void Contestar(TForm &Form);

    TempFolder carpeta_;
    QString anterior_;
    TfPEDIMENU *principal_ = nullptr;
    QString baseEmpresa_;
    std::unique_ptr<TModalScript> guion_;
    QStringList respuestas_;
    std::function<void(TForm &)> contestarForm_;
    QStringList mostrados_;
};

using TPasoCamino = void (*)(TCamino &Camino);

struct TRegistroPaso
{
    TRegistroPaso(int Orden, const char *Nombre, TPasoCamino Paso);
};

} // namespace qvn::test

#define PASO_CAMINO(Orden, Nombre)                                                                                     \
    static void PasoCamino##Nombre(qvn::test::TCamino &Camino);                                                        \
    static const qvn::test::TRegistroPaso registroPasoCamino##Nombre(Orden, #Nombre, &PasoCamino##Nombre);             \
    static void PasoCamino##Nombre(qvn::test::TCamino &Camino)
