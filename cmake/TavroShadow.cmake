# -Wshadow for every target but those that still warn. The pending folders
# still name parameters like members; the pending targets live in clean
# folders but include a header of a pending folder that warns. When a
# folder's renames land it leaves the list, and the targets blocked only by
# its headers with it; once both lists are empty -Wshadow joins the
# warnings every target gets.
#
# Still to rename: engine/, writer/, app/book/, app/bookscripts/, the test
# helpers (tests/support, the folder's own targets) and tools/tavro-render*,
# tools/tavro-write*. The headers that block targets of clean folders:
# engine/content/GfxXObject.h and font/PsTokenReader.h (most of them),
# GfxOpList.h, GfxShading.h, writer/XPDEncrypt.h,
# writer/update/UpdateAppearanceEditor.h, AddDataStore.h,
# app/book/CPageImageCache.h, BookRenderHostOfBook.h and
# tests/support/BookStandIns.h, FormScripts.h, RecordingOutputDev.h.
set(TAVRO_SHADOW_PENDING_FOLDERS engine writer app/book app/bookscripts)
set(TAVRO_SHADOW_PENDING_TARGETS
    # engine/content/GfxXObject.h, font/PsTokenReader.h, writer/update/AddDataStore.h,
    # UpdateAppearanceEditor.h, tests/support/BookStandIns.h
    annotations_edit_tests tavro_annot_edit annotations_edit_book_tests tavro_annot_edit_book
    annotations_flatten_tests tavro_annot_flatten tavro_annot_load tavro_annot_stamps
    tavro_shell app_shell_ui_tests tavro_shell_ui app_view_tests tavro_view_core
    app_view_links_tests tavro_view_links
    forms_tests tavro_forms js_tests forms_quiz_tests forms_quiz_ui_tests forms_xfdf_tests
    pageedit_rewrite_tests tavro_pageedit_rewrite tavro_text text_tests
    bench_colour bench_open bench_pageedit_rewrite bench_rewrite_numbers bench_scripts
    tavro-annot tavro-edit tavro-form tools_tests
    # engine/content/GfxOpList.h, GfxShading.h
    bench_oplist_record bench_page_caches bench_shading
    # app/book/CPageImageCache.h, BookRenderHostOfBook.h
    annotations_load_tests annotations_model_tests tavro_annot_models
    app_shell_print_tests tavro_shell_print app_view_pageturn_tests tavro_view_pageturn
    forms_quiz_book_tests bench_book_draw
    # tests/support itself; tools/tavro-render*, tools/tavro-write*
    tavro_testsupport testsupport_tests tavro-render tavro-render-gdiplus tavro-write)

function(tavro_warn_shadow)
  _tavro_targets_below(${CMAKE_SOURCE_DIR} targets)
  foreach(t ${targets})
    get_target_property(type ${t} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$"
       OR t IN_LIST TAVRO_SHADOW_PENDING_TARGETS)
      continue()
    endif()
    get_target_property(src ${t} SOURCE_DIR)
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${src})
    set(pending FALSE)
    foreach(folder ${TAVRO_SHADOW_PENDING_FOLDERS})
      if(rel STREQUAL folder OR rel MATCHES "^${folder}/")
        set(pending TRUE)
      endif()
    endforeach()
    if(NOT pending)
      target_compile_options(${t} PRIVATE -Wshadow)
    endif()
  endforeach()
endfunction()
