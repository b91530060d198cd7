// "Introducción de Lista de Empaque" (fFACTEMPA): the packing list of one
// delivery note (LPACKING rows in the note's range) in a grid under the
// note's header. The list is generated from the note's lines while it is
// empty, its rows edited with the defaults of TReglasListaEmpaque (run as a
// column is left and before every post, wherever the focus is), inserted
// between rows (Insert), deleted by a range of note lines typed as whole
// numbers, and the weights and label counts recalculated after every change
// while the switch pbTotales is down. The label buttons of an Odette customer
// number the labels of a typed line range first (EtiquetasOdette.h); the
// printing, label and EDI buttons open their programs by name. Callers set NumeroAlbaranListaEmpaque
// (DocumentosAlbaran.h) before opening it; it is read and reset at creation.
#pragma once

#include "ListaEmpaque.h"

#include <genew/maestros/FormMaestro.h>
#include <sales/DocumentosAlbaran.h>

#include <memory>

namespace qvn {

class TDBEdit;
class TSpinEdit;

class TfFACTEMPA : public TFormMaestro
{
public:
    static const TMetaClass &StaticMetaClass();
    const TMetaClass &MetaClass() const override { return StaticMetaClass(); }

    TfFACTEMPA(TComponent *AOwner, TDeclaracionMaestro Declaracion);
    ~TfFACTEMPA() override;

    TSpinEdit *EditRango = nullptr;
    TQVNTable *TablaRango = nullptr;
    TQVNDataSource *DSTablaRango = nullptr;
    TSpeedButton *pbTotales = nullptr, *pbAplicar = nullptr, *pbExportar_EDI = nullptr,
                 *pbImprimir2_AlbaranEDI = nullptr, *pbImprimir6_AvisoTransportista = nullptr, *pb_FTP = nullptr,
                 *pbImprimir = nullptr, *pbImprimir3_EtiquetasContenedor = nullptr,
                 *pbImprimir4_EtiquetasEnvase = nullptr, *pbImprimir5_EtiquetasArticulo = nullptr;
    bool EsInsercionLinea = false;
    QByteArray MarcaInsercion;
    int ContadorLineas = 0;

    TReglasListaEmpaque &Reglas() { return reglas_; }

    void FormCreateEmpaque(TComponent *Sender);
    void EditRangoChange(TComponent *Sender);
    void pbAplicarClick(TComponent *Sender);
    void pbTotalesClick(TComponent *Sender);
    // The range deletion of F6, "&Eliminar" and pbEliminar.
    void Eliminar1Click(TComponent *Sender);
    void Buscar1Click(TComponent *Sender);
    void FiltrarRegistros1Click(TComponent *Sender);
    void DocumentacionElectronica1Click(TComponent *Sender);
    void pbRefrescarClick(TComponent *Sender);
    void pbImprimirClick(TComponent *Sender);
    void pbImprimirEtiquetasClick(TComponent *Sender);
    void pbExportar_EDIClick(TComponent *Sender);
    void pbImprimir2_AlbaranEDIClick(TComponent *Sender);
    void pbImprimir6_AvisoTransportistaClick(TComponent *Sender);
    void pb_FTPClick(TComponent *Sender);
    void FormKeyDownEmpaque(TComponent *Sender, Word &Key, TShiftState Shift);
    void DBGrid1ColExitEmpaque(TComponent *Sender);
    void DBGrid1KeyPressEmpaque(TComponent *Sender, QChar &Key);
    void DBGrid1DblClickEmpaque(TComponent *Sender);
    void DBGrid1DrawColumnCell(TComponent *Sender, const QRect &Rect, int DataCol, TColumn *Column, unsigned State);
    void Table1BeforeInsert(TDataSet *DataSet);
    void Table1NewRecordEmpaque(TDataSet *DataSet);
    void Table1BeforeEditEmpaque(TDataSet *DataSet);
    void Table1AfterPostEmpaque(TDataSet *DataSet);
    void Table1CalcFields(TDataSet *DataSet);

    // The recalculation: weights and labels of the rows and the note's totals.
    void Recalcular();

protected:
    // The defaults and the pick list of the selected column, before every post.
    void ComprobarRegistro() override;

private:
    void CrearCabecera();
    void CrearBotones();
    void AplicarRango();
    int NumeroAlbaran() const;
    // The selected column's value against its pick list; false once warned.
    bool ValorColumnaValido();

    TReglasListaEmpaque reglas_;
    int albaranMostrado_ = 0;
};

TDeclaracionMaestro DeclaracionListaEmpaque();

} // namespace qvn
