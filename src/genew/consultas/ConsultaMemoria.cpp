/*
 * Reads a query whole into a client data set and then sorts that copy by index.
 * CargarCopiaConsulta feeds the copy through a temporary provider, and opening a TCopiaConsulta
 * also completes its rows. TOrdenacionConsulta works on the loaded copy and remembers only the
 * direction of the next title click.
 */
#include "ConsultaMemoria.h"

#include <genew/data/Mensajes.h>
#include <platform/data/ClientDataSet.h>
#include <platform/data/Provider.h>

#include <memory>

namespace qvn {

void TCopiaConsulta::InternalOpen()
{
    TClientDataSet::InternalOpen();
    if (!completar_)
        return;
    // The rows are the copy's alone once the query lets go of them: completed, they are not copied again.
    if (Provider() && Provider()->DataSet())
        Provider()->DataSet()->Close();
    // The routine gets the columns once and answers a function for the rows, so columns are looked
    // up a single time. An empty answer leaves the rows as read.
    if (const auto completar = completar_(FieldDefs()))
        for (TRecord *fila : LoadedRecords())
            completar(fila->Values);
}

bool CargarCopiaConsulta(TDataSet &Consulta, TClientDataSet &Copia, int Limite)
{
    Copia.Close();
    // Exactly Limite rows load without a question; one more asks.
    if (Consulta.RecordCount() > Limite) {
        QString respuesta;
        MensajeConfirmacion(PreguntaDemasiadosRegistros, QStringLiteral("NO"), respuesta);
        if (respuesta != u"SI") {
            Consulta.Close();
            return false;
        }
    }
    auto proveedor = std::make_unique<TDataSetProvider>();
    proveedor->SetDataSet(&Consulta);
    Copia.SetProvider(proveedor.get());
    Copia.Open();
    // The provider dies with this function, so the copy must let go of it first.
    Copia.SetProvider(nullptr);
    Consulta.Close();
    return true;
}

void TOrdenacionConsulta::OrdenarPorOpcion(TClientDataSet &Copia, const QString &NombreIndice, const QString &Campos)
{
    // Current already (given before the copy was loaded): its rows are in that order.
    if (Copia.IndexName().compare(NombreIndice, Qt::CaseInsensitive) != 0) {
        // No index is current while the new one is added.
        Copia.SetIndexName({});
        Copia.AddIndex(NombreIndice, Campos);
        Copia.SetIndexName(NombreIndice);
    }
    Copia.First();
    proxima_ = QStringLiteral("Descendente");
}

bool TOrdenacionConsulta::OrdenarPorTitulo(TClientDataSet &Copia, const QString &Campo, const QString &Resto)
{
    const QString actual = Copia.IndexName();
    if (actual.isEmpty())
        return false;
    // The index has to stop being current before it is deleted.
    Copia.SetIndexName({});
    Copia.DeleteIndex(actual);
    // After an option, the first title click sorts descending: "Fecha" makes the index
    // "FechaDescendente", and the next click on it "FechaAscendente".
    const bool descendente = proxima_ == u"Descendente";
    const QString nombre = Campo + proxima_;
    const QString campos = Campo + Resto;
    Copia.AddIndex(nombre, campos, descendente ? TIndexOptions(ixDescending) : TIndexOptions());
    Copia.SetIndexName(nombre);
    Copia.First();
    proxima_ = descendente ? QStringLiteral("Ascendente") : QStringLiteral("Descendente");
    return true;
}

} // namespace qvn
