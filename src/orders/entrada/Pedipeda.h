// "Introducción de Pedidos de Cliente por Artículo" (fPEDIPEDA): the order
// lines (LPEDIDO) of one article for one customer in a grid, filtered by the
// state boxes, with the article's figures for the customer beside them. New
// lines are typed straight into the grid; the order each belongs to is found
// by the customer's reference or created for it (ReglasPedidoArticulo.h),
// header and line stored together or not at all. The grid's pop-up menu
// holds the line actions: the order date of the lines shown, the last
// accepted delivery note, delivery-note details, the manufacturing-order
// launch and the article's routes, component availability and operations.
#pragma once

#include "ReglasPedidoArticulo.h"

#include <genew/maestros/FormMaestro.h>

#include <memory>

namespace qvn {

class TCheckBox;
class TEdit;
class TPopupMenu;
class TSpinButton;

class TfPEDIPEDA : public TFormMaestro
{
public:
    static const TMetaClass &StaticMetaClass();
    const TMetaClass &MetaClass() const override { return StaticMetaClass(); }

    TfPEDIPEDA(TComponent *AOwner, TDeclaracionMaestro Declaracion);
    ~TfPEDIPEDA() override;

    TQVNTable *Pedido = nullptr, *Articulo = nullptr, *Cliente = nullptr;
    TEdit *EditCodigoArticulo = nullptr, *EditCodigoAlternativo = nullptr, *EditDescripcionArticulo = nullptr,
          *EditCodigoCliente = nullptr, *EditNombreCliente = nullptr;
    TSpinButton *SpinFecha = nullptr, *SpinButton1 = nullptr;
    TEdit *EditDisponible = nullptr, *EditCantidadPteEnviar = nullptr, *EditUltimoAlbaran = nullptr,
          *EditPendienteFabricacion = nullptr, *EditUltimoAlbaranEnviado = nullptr, *EditCantidadMinimaEnvio = nullptr;
    TSpeedButton *pbAplicar = nullptr, *pbBuscar = nullptr, *pbActivar_CreacionPedidosIncondicional = nullptr;
    TCheckBox *VerPrevisto = nullptr, *VerPendiente = nullptr, *VerTerminado = nullptr, *VerAnulado = nullptr;
    TPopupMenu *PopupMenu1 = nullptr;
    TMenuItem *LanzarunaOrdendeFabricacindelalneadepedido1 = nullptr;
    Decimal CantidadPendienteEnviar;

    TReglasPedidoArticulo &Reglas() { return *reglas_; }

    // Handlers, by their published names.
    void FormCreatePedido(TComponent *Sender);
    void EditCodigoArticuloExit(TComponent *Sender);
    void EditCodigoClienteExit(TComponent *Sender);
    void BuscarDatosEditPedido(TComponent *Sender);
    void SpinFechaDownClick(TComponent *Sender);
    void SpinFechaUpClick(TComponent *Sender);
    void SpinButton1DownClick(TComponent *Sender);
    void SpinButton1UpClick(TComponent *Sender);
    void pbAplicarClick(TComponent *Sender);
    void pbBuscarClick(TComponent *Sender);
    void VerClick(TComponent *Sender);
    void pbRefrescarPedidoClick(TComponent *Sender);
    void Buscar1PedidoClick(TComponent *Sender);
    void pbConformePedidoClick(TComponent *Sender);
    void Eliminar1PedidoClick(TComponent *Sender);
    void DocumentacionElectronica1PedidoClick(TComponent *Sender);
    void DBGrid1ColExitPedido(TComponent *Sender);
    void DBGrid1ExitPedido(TComponent *Sender);
    void DBGrid1DrawColumnCell(TComponent *Sender, const QRect &Rect, int DataCol, TColumn *Column, unsigned State);
    void Table1BeforeInsertPedido(TDataSet *DataSet);
    void Table1NewRecordPedido(TDataSet *DataSet);
    void Table1BeforeEditPedido(TDataSet *DataSet);
    void Table1AfterPostPedido(TDataSet *DataSet);
    void Table1CalcFields(TDataSet *DataSet);

    // The article and the customer typed (Sender: one edit, or nullptr for both).
    bool ValidacionDatosOK(TComponent *Sender);
    // The lines of the article and customer typed, in the states checked,
    // and the article's figures for the customer.
    void AplicarRango();

    // ---- the pop-up menu (PedipedaAcciones.cpp) ----
    void MarcarUltimoEnvioAceptado1Click(TComponent *Sender);
    void CambiarFechaPedido1Click(TComponent *Sender);
    void VerDetalledeCantidadEnviadadelArtculo1Click(TComponent *Sender);
    void VerDetalledeCantidadEnviada1Click(TComponent *Sender);
    void MaestrodeRutas1Click(TComponent *Sender);
    void AccesoalaConsultadeDisponibilidad1Click(TComponent *Sender);
    void OperacionesenCursoporArtculo1Click(TComponent *Sender);
    void LanzarunaOrdendeFabricacindelalneadepedido1Click(TComponent *Sender);
    // The launch dialog's description of a line: "Su Pedido/Línea Número "
    // and the reference/line, shortened to 40 characters.
    static QString DescripcionLanzamiento(const QString &SuPedido, const QString &SuLinea);

protected:
    void ComprobarRegistro() override;

private:
    // The table is being edited or a row inserted.
    static bool Editando(const TDataSet *Tabla);
    void CrearCabecera();
    void CrearPanelLateral();
    void CrearBarra();
    void CrearMenuLineas();
    void MostrarClienteArticulo();
    // The previous or next article (customer) and its lines.
    void PasoArticulo(bool Adelante);
    void PasoCliente(bool Adelante);
    void MostrarCifras();
    void CargarVersionesArticulo();
    // The line checks for the grid's selected column (Todas: before a post).
    bool ValidacionLineaOK(bool Todas);
    void LanzarOrdenFabricacion(const QString &Modo);
    bool LineaEnEdicion() const;

    std::unique_ptr<TReglasPedidoArticulo> reglas_;
};

TDeclaracionMaestro DeclaracionPedidosArticulo();

} // namespace qvn
