// The web port's views: real page elements (buttons, a text box, labels, a
// canvas, a modal dialog), so that the browser's own accessibility, focus
// and keyboard handling serve them. Our C++ objects hold the state; these
// functions only show it, and hand the user's actions back through the
// program's exported entry points (EventBridge.cpp). Every element is
// reached by its index in GrowthViews.views.
mergeInto(LibraryManager.library, {
  $GrowthViews: {
    views: [null],
    // Views not placed on a parent wait here, outside the page's tree.
    parking: null,
    add: function(element) {
      GrowthViews.views.push(element);
      return GrowthViews.views.length - 1;
    },
    get: function(id) { return GrowthViews.views[id] || null; },
    park: function(element) {
      if (!GrowthViews.parking) GrowthViews.parking = document.createDocumentFragment();
      GrowthViews.parking.appendChild(element);
    },
    // The design's colours: a system colour (high byte 0xFF) stands for a
    // part of the theme, which the page's style resolves light or dark.
    cssColour: function(colour, systemVariable) {
      if ((colour >>> 24) === 0xFF) return 'var(' + systemVariable + ')';
      const r = colour & 0xFF, g = (colour >>> 8) & 0xFF, b = (colour >>> 16) & 0xFF;
      return 'rgb(' + r + ',' + g + ',' + b + ')';
    },
    // The width a text takes in the form's font (every control takes it),
    // each character advancing by its width rounded to whole pixels, as the
    // classic desktop's text renderer lays text out and the design's widths
    // assume.
    measureContext: null,
    // The form's font as the canvas names it, set with the form's look: so
    // that measuring asks the page for no style (which would lay it out).
    // Before any form has set it, the page's own font.
    font: '',
    measure: function(text) {
      if (!GrowthViews.measureContext) GrowthViews.measureContext = document.createElement('canvas').getContext('2d');
      const context = GrowthViews.measureContext;
      if (GrowthViews.font) {
        context.font = GrowthViews.font;
      } else {
        const style = getComputedStyle(document.body);
        context.font = style.fontStyle + ' ' + style.fontWeight + ' ' + style.fontSize + ' ' + style.fontFamily;
      }
      let width = 0;
      for (const character of text) width += Math.round(context.measureText(character).width);
      const metrics = context.measureText('Mg');
      const ascent = metrics.fontBoundingBoxAscent !== undefined ? metrics.fontBoundingBoxAscent : metrics.actualBoundingBoxAscent;
      const descent = metrics.fontBoundingBoxDescent !== undefined ? metrics.fontBoundingBoxDescent : metrics.actualBoundingBoxDescent;
      return [width, Math.ceil(ascent + descent)];
    },
  },

  growth_view_create__deps: ['$GrowthViews', '$GrowthConstants', 'growth_clicked', 'growth_text_changed', 'malloc', 'free'],
  // kind: one of GrowthConstants.viewKind. A panel's client is the view after it.
  growth_view_create: function(kind) {
    let element;
    const kinds = GrowthConstants.viewKind;
    switch (kind) {
      case kinds.FormClient:
        element = document.createElement('div');
        element.className = 'growth-form';
        element.setAttribute('role', 'main');
        document.body.appendChild(element);
        return GrowthViews.add(element);
      case kinds.Panel: {
        element = document.createElement('div');
        element.className = 'growth-panel';
        const client = document.createElement('div');
        client.className = 'growth-panel-client';
        element.appendChild(client);
        GrowthViews.park(element);
        const id = GrowthViews.add(element);
        GrowthViews.add(client);
        return id;
      }
      case kinds.Image:
        element = document.createElement('canvas');
        element.className = 'growth-image';
        element.width = 0;
        element.height = 0;
        element.setAttribute('role', 'img');
        break;
      case kinds.Button:
        element = document.createElement('button');
        element.type = 'button';
        element.className = 'growth-button';
        break;
      case kinds.Edit:
        element = document.createElement('input');
        element.type = 'text';
        element.className = 'growth-edit';
        element.spellcheck = false;
        element.autocomplete = 'off';
        break;
      default:
        element = document.createElement('span');
        element.className = 'growth-label';
        break;
    }
    GrowthViews.park(element);
    const id = GrowthViews.add(element);
    if (kind === kinds.Button) element.addEventListener('click', () => _growth_clicked(id));
    if (kind === kinds.Edit) {
      element.id = 'growth-edit-' + id;
      // Every change the user makes (typing, deleting, cutting, pasting,
      // undoing); never a change the program makes through value.
      element.addEventListener('input', () => {
        const size = lengthBytesUTF8(element.value) + 1;
        const text = _malloc(size);
        stringToUTF8(element.value, text, size);
        _growth_text_changed(id, text);
        _free(text);
      });
    }
    return id;
  },

  growth_view_destroy__deps: ['$GrowthViews', 'free'],
  growth_view_destroy: function(id) {
    const element = GrowthViews.get(id);
    if (!element) return;
    if (element.growthBitmap) _free(element.growthBitmap.frame);
    element.remove();
    GrowthViews.views[id] = null;
    if (element.className === 'growth-panel') GrowthViews.views[id + 1] = null;
  },

  growth_view_set_parent__deps: ['$GrowthViews'],
  growth_view_set_parent: function(id, parentId) {
    const element = GrowthViews.get(id), parent = GrowthViews.get(parentId);
    if (parent) parent.appendChild(element); else GrowthViews.park(element);
  },

  growth_view_set_bounds__deps: ['$GrowthViews'],
  growth_view_set_bounds: function(id, left, top, width, height) {
    const style = GrowthViews.get(id).style;
    style.left = left + 'px';
    style.top = top + 'px';
    style.width = width + 'px';
    style.height = height + 'px';
  },

  growth_view_set_visible__deps: ['$GrowthViews'],
  growth_view_set_visible: function(id, visible) { GrowthViews.get(id).hidden = !visible; },

  growth_view_set_names__deps: ['$GrowthViews'],
  growth_view_set_names: function(id, name, description) {
    const element = GrowthViews.get(id);
    const nameText = UTF8ToString(name), descriptionText = UTF8ToString(description);
    if (nameText) element.setAttribute('aria-label', nameText); else element.removeAttribute('aria-label');
    if (descriptionText) element.setAttribute('aria-description', descriptionText);
    else element.removeAttribute('aria-description');
  },

  // A button's caption, a label's text, an edit box's value: shown without
  // the view reporting it back as the user's change.
  growth_view_set_text__deps: ['$GrowthViews'],
  growth_view_set_text: function(id, text) {
    const element = GrowthViews.get(id);
    if (element.tagName === 'INPUT') element.value = UTF8ToString(text);
    else element.textContent = UTF8ToString(text);
  },

  growth_view_set_focusable__deps: ['$GrowthViews'],
  growth_view_set_focusable: function(id, focusable) { GrowthViews.get(id).tabIndex = focusable ? 0 : -1; },

  growth_view_focused__deps: ['$GrowthViews'],
  growth_view_focused: function(id) { return document.activeElement === GrowthViews.get(id) ? 1 : 0; },

  growth_view_focus__deps: ['$GrowthViews'],
  growth_view_focus: function(id) { GrowthViews.get(id).focus(); },

  // The Tab key follows the page's order: the chained views go to the end
  // of their parent in the chain's order (they are placed absolutely, so
  // the order moves nothing on the screen).
  growth_views_chain__deps: ['$GrowthViews'],
  growth_views_chain: function(ids, count) {
    for (let i = 0; i < count; ++i) {
      const element = GrowthViews.get(HEAP32[(ids >> 2) + i]);
      if (element && element.parentNode) element.parentNode.appendChild(element);
    }
  },

  growth_panel_set_sunken__deps: ['$GrowthViews'],
  growth_panel_set_sunken: function(id, sunken) { GrowthViews.get(id).classList.toggle('growth-sunken', !!sunken); },

  growth_label_set_alignment__deps: ['$GrowthViews'],
  growth_label_set_alignment: function(id, right) { GrowthViews.get(id).style.textAlign = right ? 'right' : 'left'; },

  // The label names its control: a label element for it, placed just
  // before it, so that the page reads the caption with the control.
  growth_label_set_for__deps: ['$GrowthViews'],
  growth_label_set_for: function(id, targetId) {
    const label = GrowthViews.get(id);
    const target = GrowthViews.get(targetId);
    if (!target || !target.id) {
      if (label.tagName === 'LABEL') label.removeAttribute('for');
      return;
    }
    if (label.tagName !== 'LABEL') {
      const replacement = document.createElement('label');
      replacement.className = label.className;
      replacement.style.cssText = label.style.cssText;
      replacement.textContent = label.textContent;
      replacement.hidden = label.hidden;
      label.replaceWith(replacement);
      if (!replacement.parentNode) GrowthViews.park(replacement);
      GrowthViews.views[id] = replacement;
    }
    GrowthViews.get(id).htmlFor = target.id;
  },

  growth_label_measure__deps: ['$GrowthViews'],
  growth_label_measure: function(text, width, height) {
    const size = GrowthViews.measure(UTF8ToString(text));
    HEAP32[width >> 2] = size[0];
    HEAP32[height >> 2] = size[1];
  },

  // The bitmap's pixels live in the program's memory, 0xFFRRGGBB words,
  // top row first. At the next animation frame after a drawing (once,
  // however many drawings come between) the program copies them into the
  // frame buffer beside them in the canvas's byte order (a loop in
  // WebAssembly, not in the page script), and the canvas takes that buffer
  // as it is, unscaled.
  growth_image_set_bitmap__deps: ['$GrowthViews', 'malloc', 'free'],
  growth_image_set_bitmap: function(id, bits, width, height) {
    const canvas = GrowthViews.get(id);
    canvas.width = width;
    canvas.height = height;
    if (canvas.growthBitmap) _free(canvas.growthBitmap.frame);
    const frame = width * height > 0 ? _malloc(width * height * 4) : 0;
    canvas.growthBitmap = {bits: bits, frame: frame, width: width, height: height, pending: false};
  },

  growth_image_invalidate__deps: ['$GrowthViews', 'growth_image_copy_frame'],
  growth_image_invalidate: function(id) {
    const canvas = GrowthViews.get(id);
    const bitmap = canvas && canvas.growthBitmap;
    if (!bitmap || bitmap.pending) return;
    bitmap.pending = true;
    requestAnimationFrame(() => {
      bitmap.pending = false;
      if (!canvas.isConnected || bitmap.frame === 0 || canvas.growthBitmap !== bitmap) return;
      const count = bitmap.width * bitmap.height;
      _growth_image_copy_frame(bitmap.bits, bitmap.frame, count);
      // A fresh view each time: the program's memory may have been replaced by a larger one.
      const pixels = new Uint8ClampedArray(HEAPU8.buffer, bitmap.frame, count * 4);
      canvas.getContext('2d', {alpha: false}).putImageData(new ImageData(pixels, bitmap.width, bitmap.height), 0, 0);
      // The time of the first picture, on the page's performance timeline
      // (bench/web measures start-up by it).
      if (!GrowthViews.gridShown) {
        GrowthViews.gridShown = true;
        performance.mark('first grid');
      }
    });
  },

  growth_form_set_caption__deps: ['$GrowthViews'],
  growth_form_set_caption: function(id, caption) {
    const text = UTF8ToString(caption);
    document.title = text;
    GrowthViews.get(id).setAttribute('aria-label', text);
  },

  growth_form_set_look__deps: ['$GrowthViews'],
  growth_form_set_look: function(id, family, pixels, ground, text) {
    const style = GrowthViews.get(id).style;
    const name = UTF8ToString(family);
    // The design's face where the machine has it, else the closest a
    // browser is sure to have.
    style.fontFamily = '"' + name + '", Verdana, "DejaVu Sans", sans-serif';
    style.fontSize = pixels + 'px';
    GrowthViews.font = pixels + 'px ' + style.fontFamily;
    style.backgroundColor = GrowthViews.cssColour(ground, '--growth-btnface');
    style.color = GrowthViews.cssColour(text, '--growth-windowtext');
    document.documentElement.style.backgroundColor = style.backgroundColor;
  },

  growth_form_set_visible__deps: ['$GrowthViews'],
  growth_form_set_visible: function(id, visible) { GrowthViews.get(id).hidden = !visible; },

  growth_timer_start__deps: ['growth_timer_tick'],
  growth_timer_start: function(handle, interval) {
    if (!Module.growthTimers) Module.growthTimers = {};
    if (Module.growthTimers[handle]) clearInterval(Module.growthTimers[handle]);
    delete Module.growthTimers[handle];
    const id = setInterval(() => _growth_timer_tick(handle), interval);
    if (!id) return 0;  // the browser refused it
    Module.growthTimers[handle] = id;
    return 1;
  },

  growth_timer_stop: function(handle) {
    if (Module.growthTimers && Module.growthTimers[handle]) {
      clearInterval(Module.growthTimers[handle]);
      delete Module.growthTimers[handle];
    }
  },

  // The modal report: a dialog that the page cannot be used around, with
  // the caption, the stop icon, the text and OK. The program waits for it
  // (through Asyncify) as a desktop program waits for its message box;
  // OK, Return, Escape or the dialog's closing end it, and the focus goes
  // back where it was.
  growth_message_box__deps: ['$GrowthViews', '$GrowthConstants'],
  growth_message_box: function(text, caption, flags) {
    return Asyncify.handleAsync(async () => {
      const previous = document.activeElement;
      const dialog = document.createElement('dialog');
      dialog.className = 'growth-report';
      dialog.setAttribute('role', 'alertdialog');
      dialog.setAttribute('aria-modal', 'true');
      const title = document.createElement('div');
      title.className = 'growth-report-caption';
      title.id = 'growth-report-caption';
      title.textContent = UTF8ToString(caption);
      const body = document.createElement('div');
      body.className = 'growth-report-body';
      if (flags & GrowthConstants.MB_ICONERROR) {
        const icon = document.createElement('div');
        icon.className = 'growth-report-stop';
        icon.setAttribute('aria-hidden', 'true');
        icon.textContent = '\u2715';
        body.appendChild(icon);
      }
      const message = document.createElement('div');
      message.className = 'growth-report-text';
      message.id = 'growth-report-text';
      message.textContent = UTF8ToString(text);
      body.appendChild(message);
      const buttons = document.createElement('div');
      buttons.className = 'growth-report-buttons';
      const ok = document.createElement('button');
      ok.type = 'button';
      ok.textContent = 'OK';
      ok.addEventListener('click', () => dialog.close());
      buttons.appendChild(ok);
      dialog.setAttribute('aria-labelledby', title.id);
      dialog.setAttribute('aria-describedby', message.id);
      dialog.append(title, body, buttons);
      document.body.appendChild(dialog);
      const closed = new Promise(resolve => dialog.addEventListener('close', resolve, {once: true}));
      dialog.showModal();
      ok.focus();
      await closed;
      dialog.remove();
      if (previous && previous.isConnected && previous !== document.body) previous.focus();
      return 1;
    });
  },

  // The page's own events: a change of the browser's language reads the
  // decimal separator again.
  growth_watch_page__deps: ['growth_language_changed'],
  growth_watch_page: function() {
    addEventListener('languagechange', () => _growth_language_changed());
    // When a report waited while the program started (an error in its
    // creation), the program goes on from the report's promise and hands
    // the page to the browser there, by emscripten's 'unwind': the normal
    // end of a start, not an error.
    addEventListener('unhandledrejection', event => {
      if (event.reason === 'unwind') event.preventDefault();
    });
  },

  // The regional settings are read after the frame that shows the first
  // picture: a frame's callbacks run in the order they were asked for, so
  // this one follows the picture's, and its timer runs once that frame is
  // painted.
  growth_read_settings_after_first_picture__deps: ['growth_read_settings'],
  growth_read_settings_after_first_picture: function() {
    requestAnimationFrame(() => setTimeout(() => _growth_read_settings()));
  },

  // After the fatal report the program has ended: the page says so, and
  // nothing of the program runs any more.
  growth_page_ended: function() {
    const notice = document.createElement('p');
    notice.className = 'growth-ended';
    notice.setAttribute('role', 'status');
    notice.textContent = 'The program has ended. Reload the page to start it again.';
    document.body.appendChild(notice);
  },
});
