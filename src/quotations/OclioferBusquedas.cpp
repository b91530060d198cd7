// The quotation header's searches by double click: the customer, one of the
// customer's shipping addresses (copied into the header) and one of the
// customer's contacts (its name into the header's contact).
#include "Ocliofer.h"

#include <genew/data/Mensajes.h>
#include <genew/db/QVNTable.h>
#include <genew/modulo/BusquedaDatos.h>
#include <orders/AccesoEmpresa.h>
#include <platform/data/Field.h>

namespace qvn {

void TfOCLIOFER::BuscarDatosEdit(TComponent *Sender)
{
    const auto es = [this, Sender](const char *Campo) { return Sender == ControlCampo(QString::fromLatin1(Campo)); };
    if (!es("CodigoCliente") && !es("CodigoDireccionEnvio") && !es("PersonaContacto")) {
        TFormDocumento::BuscarDatosEdit(Sender);
        return;
    }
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
            EditCodigoClienteExit(this);
        }
    } else if (es("CodigoDireccionEnvio")) {
        const QStringList elegido = Elegido(QStringLiteral("DIRCCION"), QStringLiteral("(CodigoCliente = ") + cliente +
                                                                            QStringLiteral(") AND (Tipo = 'Envio')"));
        if (elegido.size() < 3)
            return;
        const auto fila = FilasEmpresa(QStringLiteral("SELECT Nombre, RazonSocial, Direccion, CodigoPostal, Poblacion, "
                                                      "Provincia, Pais FROM DIRCCION WHERE CodigoCliente = ? AND "
                                                      "Tipo = 'Envio' AND CodigoDireccion = ?"),
                                       {cliente.toInt(), elegido.at(2)});
        Table1->FieldByName(QStringLiteral("CodigoDireccionEnvio"))->SetAsString(elegido.at(2));
        for (const auto &[columna, valor] : fila.value(0))
            Table1->FieldByName(columna)->SetValue(valor);
    } else {
        const QStringList elegido =
            Elegido(QStringLiteral("CONTACTO"),
                    QStringLiteral("(CodigoTabla = '") + cliente + QStringLiteral("') AND (NombreTabla = 'CLIENTE')"));
        if (elegido.size() < 3)
            return;
        Table1->FieldByName(QStringLiteral("PersonaContacto"))
            ->SetAsString(ValorEmpresa(QStringLiteral("SELECT Nombre FROM CONTACTO WHERE NombreTabla = ? AND "
                                                      "CodigoTabla = ? AND CodigoContacto = ?"),
                                       {elegido.at(0), elegido.at(1), elegido.at(2)})
                              .toString());
    }
}

} // namespace qvn
