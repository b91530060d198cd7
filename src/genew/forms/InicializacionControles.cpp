#include "InicializacionControles.h"

#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/data/DataSet.h>
#include <platform/data/Field.h>
#include <platform/ui/DBCtrls.h>
#include <platform/ui/StdCtrls.h>

namespace qvn {

namespace {

void InicializarCampo(TField *Campo)
{
    if (Campo)
        TModuloDatos::InicializaValorCampo(Campo);
}

// The key fields a lookup field shows, then the lookup field itself.
void InicializarBusqueda(TField *Campo)
{
    TDataSet *datos = Campo->DataSet();
    try {
        for (const QString &clave : Campo->KeyFields().split(u';', Qt::SkipEmptyParts))
            InicializarCampo(datos ? datos->FindField(clave.trimmed()) : nullptr);
        Campo->Clear();
    } catch (const std::exception &) {
    }
}

} // namespace

void InicializaDBLookUpComboBox(TDBLookupComboBox *Combo)
{
    TField *campo = Combo ? Combo->Field() : nullptr;
    if (!campo || !campo->DataSet())
        return;
    try {
        campo->DataSet()->Edit();
        if (campo->DataType() == TFieldType::ftInteger || campo->DataType() == TFieldType::ftSmallint)
            campo->SetAsInteger(0);
        else
            campo->SetAsString(QString());
    } catch (const std::exception &) {
    }
}

void InicializaCampoControl(TControl *Ctrl)
{
    if (auto *casilla = dynamic_cast<TDBCheckBox *>(Ctrl))
        InicializarCampo(casilla->Field());
    else if (auto *lista = dynamic_cast<TDBComboBox *>(Ctrl))
        InicializarCampo(lista->Field());
    else if (auto *imagen = dynamic_cast<TDBImage *>(Ctrl))
        InicializarCampo(imagen->Field());
    else if (auto *edit = dynamic_cast<TDBEdit *>(Ctrl))
        InicializarCampo(edit->Field());
    else if (auto *busqueda = dynamic_cast<TDBLookupComboBox *>(Ctrl))
        InicializaDBLookUpComboBox(busqueda);
    else if (auto *foto = dynamic_cast<TImage *>(Ctrl))
        foto->SetPicture(QPixmap());
    else if (auto *texto = dynamic_cast<TEdit *>(Ctrl))
        texto->SetText(QString());
    else if (auto *rejilla = dynamic_cast<TQVNDBGrid *>(Ctrl)) {
        TField *campo = rejilla->SelectedField();
        if (campo && campo->Lookup())
            InicializarBusqueda(campo);
    }
}

} // namespace qvn
