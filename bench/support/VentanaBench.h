// The main window of the form benchmarks: the program's form services, an MDI
// main form with its menu bar, and one form opened on it by its registered
// name, as the menu opens it; freed in the reverse order. Benchmarks that use
// it link genew_menu and genew_shell.
#pragma once

#include <genew/forms/Lanzador.h>
#include <genew/menu/GanchosServicios.h>
#include <genew/menu/ServiciosPrograma.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/ui/Application.h>
#include <platform/ui/Menus.h>

#include <QCoreApplication>
#include <cstdlib>
#include <memory>

namespace qvn::bench {

template <class TFormulario> class VentanaPrincipal
{
public:
    // The forms' module has registered its forms; Nombre is one of them.
    explicit VentanaPrincipal(const QString &Nombre)
    {
        servicios_ = std::make_unique<TServiciosFormulariosPrograma>();
        InstalarServiciosFormularios();
        principal_ = TForm::Create<TForm>(nullptr, QStringLiteral("fPRINCIPAL"));
        principal_->SetFormStyle(TFormStyle::fsMDIForm);
        principal_->Add<TMainMenu>(principal_, QStringLiteral("MainMenu1"), TAlign::alTop);
        Application().SetMainForm(principal_);
        principal_->Show();
        QCoreApplication::processEvents();
        TForm *form = nullptr;
        LlamarPrograma(ClaseFormRegistrada(Nombre), form, Nombre);
        form_ = dynamic_cast<TFormulario *>(form);
        if (!form_)
            std::abort();
        QCoreApplication::processEvents();
    }
    ~VentanaPrincipal()
    {
        form_->Free();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Application().SetMainForm(nullptr);
        principal_->Free();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    VentanaPrincipal(const VentanaPrincipal &) = delete;
    VentanaPrincipal &operator=(const VentanaPrincipal &) = delete;

    TFormulario &Form() { return *form_; }

    // A document form on its document Numero, header and lines read again, so
    // that what the other side of a benchmark wrote shows.
    bool MostrarDocumento(int Numero)
    {
        TModuloDatos::RefrescarTabla(form_->Table1);
        if (!form_->Table1->FindKey({Numero}))
            return false;
        form_->Table2->Refresh();
        form_->Table2->First();
        QCoreApplication::processEvents();
        return true;
    }

private:
    std::unique_ptr<TServiciosFormulariosPrograma> servicios_;
    TForm *principal_ = nullptr;
    TFormulario *form_ = nullptr;
};

} // namespace qvn::bench
