// The quotation header's shipping address, chosen from the list of the
// customer's (its address copied into the header), and the searches by
// double click (F2 on the list): the customer, one of the customer's
// shipping addresses and one of the customer's contacts (its name into the
// header's contact).
#include "Ocliofer.h"

#include <genew/core/SentenciasBD.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNDataSource.h>
#include <genew/db/QVNQuery.h>
#include <genew/db/QVNTable.h>
#include <genew/modulo/BusquedaDatos.h>
#include <platform/data/Field.h>
#include <platform/data/Parameters.h>
#include <platform/sql/SqlEngine.h>
#include <platform/ui/DBCtrls.h>

namespace qvn {

// Fills the quotation header's shipping address from the customer's rows of DIRCCION marked
// 'Envio'. The query is created closed: entering the combo opens it for the customer in Table1,
// and clienteDirecciones_ remembers whose rows it holds, so that it is read again only when
// needed. A choice in the combo and a choice in the double-click search both end in
// AsignarDireccionEnvio, which puts the header in edit and copies the address fields. The header
// is left in edit, for the user to post or cancel.
void TfOCLIOFER::CrearDireccionEnvio()
{
    Direccion = Add<TQVNQuery>(QStringLiteral("Direccion"), [](TQVNQuery &q) {
        q.SetDatabaseName(AliasDatabase);
        q.SetReadOnly(true);
        q.SetSQL(QStringLiteral("SELECT * FROM DIRCCION WHERE CodigoCliente = :CodigoCliente AND Tipo = 'Envio' "
                                "ORDER BY CodigoDireccion"));
    });
    DSDireccion =
        Add<TQVNDataSource>(QStringLiteral("DSDireccion"), [this](TQVNDataSource &d) { d.SetDataSet(Direccion); });
    Etiqueta(PanelCabecera, QStringLiteral("CodigoDireccionEnvio"), TBounds{10, 39, 70, 17},
             QStringLiteral("Dir. Envío"));
    EditCodigoDireccion = Add<TDBLookupComboBox>(PanelCabecera, QStringLiteral("EditCodigoDireccion"),
                                                 TBounds{82, 36, 160, 23}, [this](TDBLookupComboBox &b) {
                                                     b.SetDataSource(DataSource1);
                                                     b.SetDataField(QStringLiteral("CodigoDireccionEnvio"));
                                                     b.SetListSource(DSDireccion);
                                                     b.SetKeyField(QStringLiteral("CodigoDireccion"));
                                                     b.SetListField(QStringLiteral("Direccion"));
                                                 });
    EditCodigoDireccion->SetOnEnter([this](TComponent *) { AbrirDireccionesEnvio(); });
    // Qt emits activated only for a choice made by the user, so moving to another quotation, which
    // changes the combo through its data source, does not copy an address over the stored one.
    QObject::connect(EditCodigoDireccion, &QComboBox::activated, EditCodigoDireccion,
                     [this](int Indice) { AsignarDireccionEnvio(EditCodigoDireccion->itemData(Indice).toString()); });
}

// Entering the combo repeatedly costs one read per customer: with customer 12 loaded, a second
// entry returns at once, while a header of customer 15 closes the query and opens it with the new
// parameter.
void TfOCLIOFER::AbrirDireccionesEnvio()
{
    const QString cliente = QString::number(Table1->FieldByName(QStringLiteral("CodigoCliente"))->AsInteger());
    if (Direccion->Active() && cliente == clienteDirecciones_)
        return;
    // The customer is noted before the read and cleared again if the read fails. As cliente is the
    // text of an integer and so never empty, a cleared value matches no customer and the next
    // entry tries again.
    clienteDirecciones_ = cliente;
    try {
        Direccion->Close();
        Direccion->Parameters().ParamByName(QStringLiteral("CodigoCliente"))->SetValue(cliente.toInt());
        Direccion->Open();
    } catch (const std::exception &) {
        // A customer's addresses that cannot be read leave the list empty.
        clienteDirecciones_.clear();
    }
}

// Changes the header in memory only and never posts it. An empty code, as from a combo row without
// data, leaves the header as it was and does not even put it in edit.
void TfOCLIOFER::AsignarDireccionEnvio(const QString &Codigo)
{
    if (Codigo.isEmpty())
        return;
    try {
        Table1->Edit();
    } catch (const std::exception &) {
        MensajeAviso(QStringLiteral("¡El registro esta siendo utilizado por otro usuario!"));
        return;
    }
    // The address's fields in the statement's order, as a person would fill them in.
    const QString sentencia = QStringLiteral("SELECT Nombre, RazonSocial, Direccion, CodigoPostal, Poblacion, "
                                             "Provincia, Pais FROM DIRCCION WHERE CodigoCliente = ? AND "
                                             "Tipo = 'Envio' AND CodigoDireccion = ?");
    // Each value is kept with its column name, which is then used as the field name in Table1. A
    // column added to the statement therefore needs a field of the same name in the header.
    QList<QPair<QString, QVariant>> campos;
    bd::Recorrer(sentencia, {Table1->FieldByName(QStringLiteral("CodigoCliente"))->AsInteger(), Codigo},
                 [&campos](const sql::Statement &Fila) {
                     // Only the first row is taken; without this test a second row would append
                     // its columns again and overwrite the first one's values.
                     if (campos.isEmpty())
                         for (int c = 0; c < Fila.ColumnCount(); ++c)
                             campos.append({Fila.Column(c).name, Fila.Value(c)});
                 });
    Table1->FieldByName(QStringLiteral("CodigoDireccionEnvio"))->SetAsString(Codigo);
    for (const auto &[columna, valor] : campos)
        Table1->FieldByName(columna)->SetValue(valor);
}

// Handles three boxes itself and passes the others to the base form. Each search starts from the
// customer now in the header, and a cancelled one changes no field.
void TfOCLIOFER::BuscarDatosEdit(TComponent *Sender)
{
    // The address box is a combo created by this form, so it is compared by its own pointer; the
    // other boxes are found through their field name.
    const auto es = [this, Sender](const char *Campo) {
        return Sender == (qstrcmp(Campo, "CodigoDireccionEnvio") == 0 ? EditCodigoDireccion
                                                                      : ControlCampo(QString::fromLatin1(Campo)));
    };
    if (!es("CodigoCliente") && !es("CodigoDireccionEnvio") && !es("PersonaContacto")) {
        TFormDocumento::BuscarDatosEdit(Sender);
        return;
    }
    // Edit comes before the search window, so a header that cannot be edited ends the command
    // before the user has chosen anything.
    try {
        Table1->Edit();
    } catch (const std::exception &) {
        return;
    }
    const QString cliente = QString::number(Table1->FieldByName(QStringLiteral("CodigoCliente"))->AsInteger());
    // The key values of the row chosen; none when the search is cancelled.
    IBusquedaDatos *busqueda = BusquedaDatos();
    const auto Elegido = [busqueda](const QString &Tabla, const QString &Filtro = {}) {
        return busqueda ? busqueda->BuscarDatoFiltrado(Tabla, 0, Filtro, {}).toStringList() : QStringList();
    };
    if (es("CodigoCliente")) {
        if (const QStringList elegido = Elegido(QStringLiteral("CLIENTE")); !elegido.isEmpty()) {
            Table1->FieldByName(QStringLiteral("CodigoCliente"))->SetAsString(elegido.first());
            // The code was set by the program and not typed, so the handler for leaving the box is
            // called by hand to run what normally follows a new customer.
            EditCodigoClienteExit(this);
        }
    } else if (es("CodigoDireccionEnvio")) {
        const QStringList elegido = Elegido(QStringLiteral("DIRCCION"), QStringLiteral("(CodigoCliente = ") + cliente +
                                                                            QStringLiteral(") AND (Tipo = 'Envio')"));
        // The row's key comes back in parts and the address code is the third, at index 2. A
        // cancelled search gives an empty list, which this test stops as well.
        if (elegido.size() < 3)
            return;
        AsignarDireccionEnvio(elegido.at(2));
    } else {
        const QStringList elegido =
            Elegido(QStringLiteral("CONTACTO"),
                    QStringLiteral("(CodigoTabla = '") + cliente + QStringLiteral("') AND (NombreTabla = 'CLIENTE')"));
        if (elegido.size() < 3)
            return;
        // The three key parts are the table name, the customer and the contact code, in the order
        // of the statement's parameters. The header stores the contact's name, not its code.
        Table1->FieldByName(QStringLiteral("PersonaContacto"))
            ->SetAsString(bd::Valor(QStringLiteral("SELECT Nombre FROM CONTACTO WHERE NombreTabla = ? AND "
                                                   "CodigoTabla = ? AND CodigoContacto = ?"),
                                    {elegido.at(0), elegido.at(1), elegido.at(2)})
                              .toString());
    }
}

} // namespace qvn
