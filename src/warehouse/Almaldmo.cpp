/*
 * Asks for a range of movement numbers, a range of articles and a number of copies, then prints
 * the matching stock movements as one document. The constructor lays out the controls and hooks
 * FormCreate, which loads the formats to choose from. A click on the print button goes through the
 * validation, and Listado then gets a print engine for the chosen format, fills its temporary
 * table from the controls and prints. The filling polls the shared flag ListadoCancelado, so the
 * flag has to be cleared before it starts.
 */
#include "Almaldmo.h"

#include "DocumentoMovimientos.h"

#include <genew/data/FuncionesValores.h>
#include <genew/dialogs/Geneprog.h>
#include <genew/dialogs/ServiciosFormularios.h>
#include <genew/impresos/Genelimp.h>
#include <genew/listados/CajaFormatoImpreso.h>
#include <platform/ui/StdCtrls.h>

namespace qvn {

const TMetaClass &TfALMALDMO::StaticMetaClass()
{
    static const TMetaClass meta = TMetaClass(QStringLiteral("TfALMALDMO"), &TFormListadoAlmacen::StaticMetaClass())
                                       .Method(QStringLiteral("FormCreate"), &TfALMALDMO::FormCreate)
                                       .Method(QStringLiteral("pbListarClick"), &TfALMALDMO::pbListarClick)
                                       .Method(QStringLiteral("Listado"), &TfALMALDMO::Listado);
    return meta;
}

TfALMALDMO::TfALMALDMO(TComponent *AOwner)
    : TFormListadoAlmacen(AOwner, QStringLiteral("fALMALDMO"), QStringLiteral("Movimiento Almacen"))
{
    SetCaption(QStringLiteral("Listado de Documento de Movimientos de Almacén"));
    SetClientSize(440, 250);
    EtiquetaParametro("LabelDesde", "Desde", {140, 40, 140, 17});
    EtiquetaParametro("LabelHasta", "Hasta", {290, 40, 140, 17});
    EtiquetaParametro("LabelMovimiento", "Movimiento", {8, 62, 130, 17});
    DesdeMovimiento = EditParametro("DesdeMovimiento", {140, 58, 140, 23}, 9, QStringLiteral("0"));
    HastaMovimiento = EditParametro("HastaMovimiento", {290, 58, 140, 23}, 9, QStringLiteral("999999999"));
    EtiquetaParametro("LabelArticulo", "Artículo", {8, 88, 130, 17});
    DesdeArticulo = EditParametro("DesdeArticulo", {140, 84, 140, 23}, 30, {});
    // Thirty times 'z' sorts after ordinary article codes, so with the empty lower bound the
    // untouched range takes them in.
    HastaArticulo = EditParametro("HastaArticulo", {290, 84, 140, 23}, 30, QString(30, u'z'));
    EtiquetaParametro("LabelNumeroCopias", "Número Copias", {8, 114, 130, 17});
    NumeroCopias = EditParametro("NumeroCopias", {140, 110, 60, 23}, 9, QStringLiteral("1"));
    for (TEdit *numero : {DesdeMovimiento, HastaMovimiento, NumeroCopias})
        numero->setAlignment(Qt::AlignRight);
    ColocarVisualizacionPrevia(146);
    SetOnCreate([this](TComponent *Sender) { FormCreate(Sender); });
}

void TfALMALDMO::FormCreate(TComponent *)
{
    ServiciosFormularios().ConfigurarForm(*this, {});
    CargarFormatos();
}

bool TfALMALDMO::ValidacionDatosOK()
{
    // The format is told about and the numbers still checked, the first bad one alone.
    const bool formato = !FormatoDefinido().isEmpty();
    for (auto [edit, titulo] :
         {std::pair{DesdeMovimiento, "Desde Movimiento"}, std::pair{HastaMovimiento, "Hasta Movimiento"},
          std::pair{NumeroCopias, "Numero Copias"}})
        if (!EsEnteroValido(edit->Text(), QString::fromLatin1(titulo)))
            return false;
    return formato;
}

void TfALMALDMO::pbListarClick(TComponent *)
{
    // Listando() is asked first, so a click during a running listing neither validates nor warns.
    if (Listando() || !ValidacionDatosOK())
        return;
    // Held in a local so that it covers the whole of Listado, its early return included.
    const TListadoEnCurso enCurso(*this, QStringLiteral("Creando informe..."));
    Listado();
}

void TfALMALDMO::Listado()
{
    // The last argument is empty because this document fills a single table, with no second one
    // for lines.
    const auto motor = MotorImpresion(EditFormatoImpreso->Elegido(), EstructuraDocumentoMovimientos(), {});
    if (!motor)
        return;
    // A cancellation left over from an earlier listing would otherwise stop this filling at its
    // first poll.
    ListadoCancelado = false;
    RellenarDocumentoMovimientos(*motor->Temporal,
                                 {DesdeMovimiento->Text(), HastaMovimiento->Text(), DesdeArticulo->Text(),
                                  HastaArticulo->Text(), NumeroCopias->Text().trimmed().toInt()},
                                 [] { return ListadoCancelado; });
    motor->ImprimirDocumento();
}

} // namespace qvn
