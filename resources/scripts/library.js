// The script library: the objects that document scripts see, evaluated once
// when the script engine starts. The engine adds color, display, identity
// and the natives (radudod.initApp, radudod.debuglog, util.printf,
// color.convert, color.equal; app.alert, app._setTimer and app._killTimer
// through radudod.initApp) and completes the document and field objects
// built here. Field objects hold no state: their properties are natives
// that ask the form model.

var radudod = (function () {
  // The document's getField: the field of exactly that name, else the
  // document's one group object holding the fields under the name.
  function getField(name) {
    var fields = this.fields;
    if (fields == null) return null;
    for (var i = 0; i < fields.length; i++)
      if (fields[i].name == name) return fields[i];
    var group = this.sub_fields;
    group.name = name;
    group.kids = this.getFieldsIncludeChildren(name);
    return group;
  }

  // The field of that name and every field below it, in field order.
  function getFieldsIncludeChildren(fieldName) {
    var found = [];
    var fields = this.fields;
    if (fields == null) return found;
    var pattern = new RegExp('^' + (fieldName + '.').replace(/[\[\]()?*|_.^$\/]/g, '\\$&') + '.*');
    for (var i = 0; i < fields.length; i++)
      if (pattern.test(fields[i].name + '.')) found.push(fields[i]);
    return found;
  }

  function getNthFieldName(index) {
    var fields = this.fields;
    if (fields != null && index >= 0 && index < fields.length) return fields[index].name;
    return null;
  }

  return {
  _uid : 'tavrojs',

  createRegistOpenedDoc : function (app, uid) {
    var doc = {
      calculate : true,
      fields : null,
      sub_fields : { name : null, kids : null, docUid : uid },
      _uid : uid,
      getField : getField,
      getFieldsIncludeChildren : getFieldsIncludeChildren,
      getNthFieldName : getNthFieldName
    };
    app.activeDocs.push(doc);
    app.currentDoc = doc;
    return doc;
  },

  createRegistField : function (doc, fieldName) {
    var field = { name : fieldName, docUid : doc._uid, _uid : fieldName };
    if (doc.fields == null) doc.fields = [];
    doc.fields.push(field);
    return field;
  },

  disposeUnregistClosedDoc : function (app, uid) {
    var docs = app.activeDocs;
    for (var i = 0; i < docs.length; i++) {
      if (docs[i]._uid == uid) {
        var removed = docs.splice(i, 1)[0];
        if (app.currentDoc != null && app.currentDoc._uid == uid) app.currentDoc = null;
        return removed;
      }
    }
    return null;
  },

  selectOpenedDoc : function (app, uid) {
    var docs = app.activeDocs;
    for (var i = 0; i < docs.length; i++) {
      if (docs[i]._uid == uid) {
        app.currentDoc = docs[i];
        return docs[i];
      }
    }
    return null;
  },

  initEventForFieldMouseEvent : function (fieldName, eventName) {
    event.name = eventName;
    event.source = app.currentDoc.getField(fieldName);
    event.target = app.currentDoc.getField(fieldName);
    event.targetName = fieldName;
    event.type = 'Field';
    event.value = event.target.value;
  },

  initEventForCalculate : function (sourceFieldName, targetFieldName) {
    event.name = 'Calculate';
    event.source = app.currentDoc.getField(sourceFieldName);
    event.target = app.currentDoc.getField(targetFieldName);
    event.targetName = targetFieldName;
    event.type = 'Field';
    event.value = event.target.value;
    return event;
  }
  };
})();

var app = (function () {
  function startTimer(cExpr, nMilliseconds, repeat) {
    var timer = { _expr : cExpr, _milsec : nMilliseconds, _repeat : repeat,
                  _docUid : app.currentDoc._uid, _id : null };
    timer._id = app._setTimer(timer);
    return timer;
  }

  return {
  activeDocs : [],
  calculate : true,
  constants : { align : { left : {}, center : {}, right : {}, top : {}, bottom : {} } },
  focusRect : false,
  formsVersion : 5.0,
  fromPDFConverters : [],
  fs : {},
  language : 'ENU',
  media : {},
  monitors : {},
  numPlugIns : 0,
  openInPlace : true,
  platform : 'UNIX',
  plugIns : [],
  printColorProfiles : [],
  printerNames : [],
  runtimeHighlight : false,
  runtimeHighlightColor : [],
  thermometer : {},
  toolbar : true,
  viewerType : 'Reader',
  viewerVariation : 'Full',
  viewerVersion : 2,
  currentDoc : null,
  _uid : 'app',

  // Replaced by the native when the engine starts.
  alert : function (cMsg, nIcon, nType, cTitle, oDoc, oCheckBox) {},

  setInterval : function (cExpr, nMilliseconds) {
    return startTimer(cExpr, nMilliseconds, true);
  },
  setTimeOut : function (cExpr, nMilliseconds) {
    return startTimer(cExpr, nMilliseconds, false);
  },
  clearInterval : function (timer) { app._killTimer(timer); },
  clearTimeOut : function (timer) { app._killTimer(timer); }
  };
})();

var event = { name : '', source : null, target : null, targetName : '', type : '', value : null,
              _uid : 'event' };

function AFMakeNumber(val) {
  var n = parseFloat(val);
  return isNaN(n) ? 0 : n;
}

// SUM, PRD, AVG, MIN or MAX of the named fields (a list of names or a text
// of names separated by commas) into event.value. MIN and MAX start from
// the first field found.
function AFSimple_Calculate(func, arrFieldName) {
  var result = func == 'PRD' ? 1.0 : 0.0;
  var count = 0;
  var names = arrFieldName;
  if (typeof names == 'string') names = names.split(/,[ ]?/);
  for (var i = 0; i < names.length; i++) {
    var fields = app.currentDoc.getFieldsIncludeChildren(names[i]);
    for (var j = 0; j < fields.length; j++) {
      var v = AFMakeNumber(fields[j].value);
      if (func == 'AVG' || func == 'SUM') result += v;
      else if (func == 'PRD') result *= v;
      else if (func == 'MIN') result = count == 0 ? v : Math.min(result, v);
      else if (func == 'MAX') result = count == 0 ? v : Math.max(result, v);
      count++;
    }
  }
  if (func == 'AVG' && count > 0) result /= count;
  event.value = result;
}

var gg = {
  sendAppMessage : function (message) {
    app.alert({ cMsg : message, nType : 10, cTitle : app.currentDoc._uid });
  },
  _uid : 'form_assistant_library'
};

var util = {
  printd : function (cFormat, oDate) {
    var formats = [ 'D:yyyymmddHHMMss', 'yyyy.mm.dd HH:MM:ss', 'm/d/yyyy h:MM:ss tt' ];
    var format;
    if (typeof cFormat == 'number') {
      if (cFormat != 0 && cFormat != 1 && cFormat != 2) return '' + oDate;
      format = formats[cFormat];
    } else if (typeof cFormat == 'string') {
      format = cFormat;
    } else {
      return '' + oDate;
    }
    var months = [ 'January', 'February', 'March', 'April', 'May', 'June', 'July', 'August', 'September',
                   'October', 'November', 'December' ];
    var days = [ 'Sunday', 'Monday', 'Tuesday', 'Wednesday', 'Thursday', 'Friday', 'Saturday' ];
    var two = function (n) { return n < 10 ? '0' + n : '' + n; };
    var hours = oDate.getHours();
    var runs = {
      mmmm : function () { return months[oDate.getMonth()]; },
      mmm : function () { return months[oDate.getMonth()].substring(0, 3); },
      mm : function () { return two(oDate.getMonth() + 1); },
      m : function () { return ' ' + (oDate.getMonth() + 1); },
      dddd : function () { return days[oDate.getDay()]; },
      ddd : function () { return days[oDate.getDay()].substring(0, 3); },
      dd : function () { return two(oDate.getDate()); },
      d : function () { return ' ' + oDate.getDate(); },
      yyyy : function () { return '' + oDate.getFullYear(); },
      yy : function () { return '' + oDate.getYear(); },
      HH : function () { return two(hours); },
      H : function () { return '' + hours; },
      hh : function () { return two(hours % 12); },
      h : function () { return '' + hours % 12; },
      MM : function () { return two(oDate.getMinutes()); },
      M : function () { return '' + oDate.getMinutes(); },
      ss : function () { return two(oDate.getSeconds()); },
      s : function () { return '' + oDate.getSeconds(); },
      tt : function () { return hours < 12 ? 'am' : 'pm'; },
      t : function () { return hours < 12 ? 'a' : 'p'; }
    };
    var out = '';
    for (var i = 0; i < format.length;) {
      var c = format.charAt(i);
      if ('mdyHhMst'.indexOf(c) < 0) {
        out += c;
        i++;
        continue;
      }
      var end = i;
      while (end < format.length && format.charAt(end) == c) end++;
      var run = format.substring(i, end);
      out += Object.prototype.hasOwnProperty.call(runs, run) ? runs[run]() : run;
      i = end;
    }
    return out;
  }
};
